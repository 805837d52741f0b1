#!/usr/bin/python3
"""Static checks of the shipped exe (the i686 build): PE header, resources
and imports. Run with Debian's /usr/bin/python3, which has python3-pefile.

    /usr/bin/python3 tests/static/pe_check.py build/i686/memstatus.exe [--junit out.xml]

Prints one line per check and exits 1 when any check fails. With --junit it
also writes the results as a JUnit-style XML file (one testcase per check).
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ET

import pefile

# DLLs that every Windows has; the exe must need nothing else beside it.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll",
    "shell32.dll", "comctl32.dll", "ole32.dll", "oleaut32.dll", "ntdll.dll",
    "uxtheme.dll", "comdlg32.dll", "shlwapi.dll", "version.dll", "psapi.dll",
}
FORBIDDEN_PREFIXES = ("libstdc++", "libgcc", "libwinpthread")
VERSION = (1, 0, 0, 0)
VERSION_TEXT = "1.0.0.0"
RT_MANIFEST = 24


class Checks:
    def __init__(self):
        self.results = []  # (name, ok, message)

    def check(self, name, ok, message=""):
        self.results.append((name, bool(ok), message))
        print(f"  [{'PASS' if ok else 'FAIL'}] {name}{': ' + message if message else ''}")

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


def split_version(ms, ls):
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def version_info(pe):
    """(fixed file version, fixed product version, {string name: value})."""
    fixed_file = fixed_product = None
    strings = {}
    for fixed in getattr(pe, "VS_FIXEDFILEINFO", None) or []:
        fixed_file = split_version(fixed.FileVersionMS, fixed.FileVersionLS)
        fixed_product = split_version(fixed.ProductVersionMS, fixed.ProductVersionLS)
    for info_list in getattr(pe, "FileInfo", None) or []:
        for info in info_list:
            for table in getattr(info, "StringTable", []) or []:
                for k, v in table.entries.items():
                    strings[k.decode("ascii", "replace")] = v.decode("utf-8", "replace")
    return fixed_file, fixed_product, strings


def resource_data(pe, type_id, res_id):
    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    if root is None:
        return None
    for t in root.entries:
        if t.id != type_id:
            continue
        for r in t.directory.entries:
            if r.id != res_id:
                continue
            for lang in r.directory.entries:
                d = lang.data.struct
                return pe.get_data(d.OffsetToData, d.Size)
    return None


def check_manifest(checks, pe):
    data = resource_data(pe, RT_MANIFEST, 1)
    checks.check("manifest: RT_MANIFEST resource 1 present", data is not None)
    if data is None:
        checks.check("manifest: Common-Controls 6.0.0.0 dependency", False, "no manifest")
        return
    ok, message = False, ""
    try:
        root = ET.fromstring(data)
        for el in root.iter():
            if el.tag.split("}")[-1] != "assemblyIdentity":
                continue
            if el.get("name") == "Microsoft.Windows.Common-Controls":
                ok = el.get("version") == "6.0.0.0"
                message = f"version {el.get('version')}"
                break
        else:
            message = "no Microsoft.Windows.Common-Controls assemblyIdentity"
    except ET.ParseError as e:
        message = f"manifest is not XML: {e}"
    checks.check("manifest: Common-Controls 6.0.0.0 dependency", ok, message)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--junit")
    ap.add_argument("--suite", default="pe_check")
    args = ap.parse_args()

    checks = Checks()
    print(f"pe_check: {args.exe}")
    try:
        raw = open(args.exe, "rb").read()
        pe = pefile.PE(data=raw)
    except (OSError, pefile.PEFormatError) as e:
        checks.check("exe exists and is a PE file", False, str(e))
        if args.junit:
            checks.write_junit(args.junit, args.suite)
        return 1
    checks.check("exe exists and is a PE file", True, f"{len(raw)} bytes")

    fh, oh = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    checks.check("machine is i386", fh.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"],
                 hex(fh.Machine))
    checks.check("subsystem is Windows GUI", oh.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
                 str(oh.Subsystem))
    checks.check("not large-address-aware",
                 not fh.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_LARGE_ADDRESS_AWARE"],
                 hex(fh.Characteristics))
    dllc = oh.DllCharacteristics
    checks.check("DYNAMIC_BASE set",
                 dllc & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE"], hex(dllc))
    checks.check("NX_COMPAT set",
                 dllc & pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NX_COMPAT"], hex(dllc))

    fixed_file, fixed_product, strings = version_info(pe)
    checks.check("version: fixed FileVersion 1.0.0.0", fixed_file == VERSION, str(fixed_file))
    checks.check("version: fixed ProductVersion 1.0.0.0", fixed_product == VERSION, str(fixed_product))
    checks.check("version: string FileVersion 1.0.0.0", strings.get("FileVersion") == VERSION_TEXT,
                 repr(strings.get("FileVersion")))
    checks.check("version: string ProductVersion 1.0.0.0", strings.get("ProductVersion") == VERSION_TEXT,
                 repr(strings.get("ProductVersion")))

    check_manifest(checks, pe)

    imports = {}
    for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []) or []:
        imports.setdefault(entry.dll.decode("ascii", "replace").lower(), []).extend(
            (i.name or b"").decode("ascii", "replace") for i in entry.imports)
    for entry in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", []) or []:
        imports.setdefault(entry.dll.decode("ascii", "replace").lower(), []).extend(
            (i.name or b"").decode("ascii", "replace") for i in entry.imports)
    foreign = sorted(d for d in imports if d not in SYSTEM_DLLS)
    runtime = sorted(d for d in imports if d.startswith(FORBIDDEN_PREFIXES))
    checks.check("imports only from system DLLs (single file, no DLL beside it)", not foreign,
                 ", ".join(sorted(imports)) if not foreign else "foreign: " + ", ".join(foreign))
    checks.check("no libstdc++/libgcc/libwinpthread DLL", not runtime, ", ".join(runtime))
    imported_gms = sorted(d for d, names in imports.items() if "GlobalMemoryStatus" in names)
    checks.check("GlobalMemoryStatus not imported", not imported_gms, ", ".join(imported_gms))
    checks.check("GlobalMemoryStatus bound by name (name present in the exe)",
                 b"GlobalMemoryStatus\0" in raw)

    print(f"pe_check: size {len(raw)} bytes; imports: "
          + "; ".join(f"{d}({len(n)})" for d, n in sorted(imports.items())))
    if args.junit:
        checks.write_junit(args.junit, args.suite)
    print(f"pe_check: {len(checks.results) - checks.failures()} passed, {checks.failures()} failed")
    return 1 if checks.failures() else 0


if __name__ == "__main__":
    sys.exit(main())
