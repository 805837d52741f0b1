#!/usr/bin/python3
"""Sums the results of every suite and check of one test run.

    sum_results.py MANIFEST

MANIFEST has one tab-separated line per entry:
    suite<TAB>name<TAB>xml path<TAB>exit code     (a gtest or JUnit XML)
    check<TAB>name<TAB>-<TAB>exit code            (a script-level check)
A suite whose XML is missing or unreadable (crashed, hung, not built) counts
as one failed test; so does a suite that exited non-zero without reporting a
failure. Skipped and disabled tests count neither way. The last line printed
is "N passed, M failed"; the exit code is 1 when M > 0.
"""
import sys
import xml.etree.ElementTree as ET


def count_xml(path):
    root = ET.parse(path).getroot()
    passed = failed = skipped = 0
    failed_names = []
    for tc in root.iter("testcase"):
        name = f"{tc.get('classname', '')}.{tc.get('name', '')}"
        if tc.find("failure") is not None or tc.find("error") is not None:
            failed += 1
            failed_names.append(name)
        elif (tc.find("skipped") is not None or tc.get("status") == "notrun"
              or tc.get("result") in ("skipped", "suppressed")):
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped, failed_names


def main():
    total_passed = total_failed = 0
    lines = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
    print("---- results ----")
    for line in lines:
        kind, name, path, rc = line.split("\t")
        rc = int(rc)
        if kind == "check":
            ok = rc == 0
            total_passed += ok
            total_failed += not ok
            print(f"{name}: {'passed' if ok else f'FAILED (exit code {rc})'}")
            continue
        try:
            passed, failed, skipped, failed_names = count_xml(path)
        except (OSError, ET.ParseError):
            why = "timed out (hung)" if rc in (124, 137) else f"no result XML, exit code {rc}"
            print(f"{name}: FAILED: {why}; counted as 1 failed")
            total_failed += 1
            continue
        note = ""
        if rc != 0 and failed == 0:
            failed += 1
            note = f" (exit code {rc} without a reported failure: counted as 1 failed)"
        total_passed += passed
        total_failed += failed
        extra = f", {skipped} skipped" if skipped else ""
        print(f"{name}: {passed} passed, {failed} failed{extra}{note}")
        for n in failed_names:
            print(f"    failed: {n}")
    print(f"{total_passed} passed, {total_failed} failed")
    return 1 if total_failed else 0


if __name__ == "__main__":
    sys.exit(main())
