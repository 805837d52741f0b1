#!/usr/bin/python3
"""Sums the results of every suite and check of one test run.

    sum_results.py MANIFEST
    sum_results.py --runs MANIFEST...   (several runs of the same suites)

MANIFEST has one tab-separated line per entry:
    suite<TAB>name<TAB>xml path<TAB>exit code     (a gtest or JUnit XML)
    check<TAB>name<TAB>-<TAB>exit code            (a script-level check)
A suite whose XML is missing or unreadable (crashed, hung, not built) counts
as one failed test; so does a suite that exited non-zero without reporting a
failure. Skipped and disabled tests count neither way. Each failed test is
listed with its failure messages (file:line and what was expected), so the
cause shows in the terminal. The last line printed is "N passed, M failed";
the exit code is 1 when M > 0.
"""
import sys
import xml.etree.ElementTree as ET


# At most this many lines of failure messages per failed test.
MESSAGE_LINES = 40


def failure_text(tc):
    """The failure messages of a test case, one block per failure."""
    lines = []
    for f in list(tc.iter("failure")) + list(tc.iter("error")):
        text = (f.get("message") or f.text or "").strip()
        lines.extend(text.splitlines() or ["(no message)"])
    if len(lines) > MESSAGE_LINES:
        lines = lines[:MESSAGE_LINES] + [f"... ({len(lines) - MESSAGE_LINES} more lines in the XML)"]
    return lines


def count_xml(path):
    root = ET.parse(path).getroot()
    passed = failed = skipped = 0
    failed_names = []
    for tc in root.iter("testcase"):
        name = f"{tc.get('classname', '')}.{tc.get('name', '')}"
        if tc.find("failure") is not None or tc.find("error") is not None:
            failed += 1
            failed_names.append((name, failure_text(tc)))
        elif (tc.find("skipped") is not None or tc.get("status") == "notrun"
              or tc.get("result") in ("skipped", "suppressed")):
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped, failed_names


class Entry:
    """One line of a manifest, counted."""

    def __init__(self, name, passed=0, failed=0, skipped=0, failures=(), headline=None):
        self.name = name
        self.passed, self.failed, self.skipped = passed, failed, skipped
        self.failures = list(failures)  # (test name, message lines)
        # Printed instead of the counts, for a check or a suite without XML.
        self.headline = headline


def read_manifest(path):
    for line in open(path, encoding="utf-8"):
        if not line.strip():
            continue
        kind, name, xml, rc = line.rstrip("\n").split("\t")
        rc = int(rc)
        if kind == "check":
            if rc == 0:
                yield Entry(name, passed=1, headline="passed")
            else:
                yield Entry(name, failed=1, failures=[(name, [f"exit code {rc}"])],
                            headline=f"FAILED (exit code {rc})")
            continue
        try:
            passed, failed, skipped, failures = count_xml(xml)
        except (OSError, ET.ParseError):
            why = "timed out (hung)" if rc in (124, 137) else f"no result XML, exit code {rc}"
            yield Entry(name, failed=1, failures=[(name, [why])], headline=f"FAILED: {why}; counted as 1 failed")
            continue
        if rc != 0 and failed == 0:
            why = f"exit code {rc} without a reported failure"
            yield Entry(name, passed, 1, skipped, [(name, [why])],
                        f"{passed} passed, 1 failed ({why}: counted as 1 failed)")
            continue
        yield Entry(name, passed, failed, skipped, failures)


def summarise_one(manifest):
    total_passed = total_failed = 0
    print("---- results ----")
    for e in read_manifest(manifest):
        total_passed += e.passed
        total_failed += e.failed
        extra = f", {e.skipped} skipped" if e.skipped else ""
        print(f"{e.name}: {e.headline or f'{e.passed} passed, {e.failed} failed{extra}'}")
        for test, messages in e.failures:
            if test == e.name:
                continue  # the headline said it
            print(f"    failed: {test}")
            for m in messages:
                print(f"        {m}")
    print(f"{total_passed} passed, {total_failed} failed")
    return 1 if total_failed else 0


def summarise_runs(manifests):
    """Several runs of the same suites: how often each test failed."""
    total_passed = total_failed = 0
    failures = {}  # test -> [runs in which it failed, first messages]
    for run, manifest in enumerate(manifests, 1):
        for e in read_manifest(manifest):
            total_passed += e.passed
            total_failed += e.failed
            for n, messages in e.failures:
                entry = failures.setdefault(n, [[], messages])
                entry[0].append(run)
    print(f"---- {len(manifests)} runs ----")
    if not failures:
        print("no test failed in any run")
    for n, (runs, messages) in sorted(failures.items(), key=lambda kv: -len(kv[1][0])):
        print(f"{n}: failed {len(runs)} of {len(manifests)} runs (runs {', '.join(map(str, runs))}); first failure:")
        for m in messages:
            print(f"        {m}")
    print(f"{total_passed} passed, {total_failed} failed")
    return 1 if total_failed else 0


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--runs":
        return summarise_runs(sys.argv[2:])
    return summarise_one(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
