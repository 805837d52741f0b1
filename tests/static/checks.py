"""The report of a script of checks (tests/static/pe_check.py,
tests/release/release_check.py): one line per check as it is made, the
failures counted at the end, and optionally a JUnit-style XML file with one
testcase per check."""
import xml.etree.ElementTree as ET


class Checks:
    def __init__(self):
        self.results = []  # (name, ok, message)

    def check(self, name, ok, message=""):
        self.results.append((name, bool(ok), message))
        print(f"  [{'PASS' if ok else 'FAIL'}] {name}{': ' + message if message else ''}", flush=True)
        return ok

    def failures(self):
        return sum(1 for _, ok, _ in self.results if not ok)

    def write_junit(self, path, suite):
        root = ET.Element("testsuites", tests=str(len(self.results)), failures=str(self.failures()), errors="0")
        ts = ET.SubElement(root, "testsuite", name=suite, tests=str(len(self.results)),
                           failures=str(self.failures()), errors="0")
        for name, ok, message in self.results:
            tc = ET.SubElement(ts, "testcase", name=name, classname=suite)
            if not ok:
                ET.SubElement(tc, "failure", message=message or "failed")
        ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)
