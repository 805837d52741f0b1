#!/usr/bin/python3
"""Static checks of the shipped exe (the i686 build): size, PE header flags,
resources (version, manifest, icon group, language) and imports. Run with Debian's /usr/bin/python3, which has python3-pefile.

    /usr/bin/python3 tests/static/pe_check.py build/i686/memstatus.exe [--junit out.xml]

Prints one line per check and exits 1 when any check fails. With --junit it
also writes the results as a JUnit-style XML file (one testcase per check).
"""
import argparse
import os
import struct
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
RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
# Chinese (Simplified, PRC): the language of every text and of the version block.
LANG_ZH_CN = 0x0804
# The shipped exe stays within 40 KiB (10 x 4 KiB pages).
SIZE_LIMIT = 40960

# Header flags: (flag, whether the exe must carry it, why).
FILE_FLAGS = [
    ("IMAGE_FILE_EXECUTABLE_IMAGE", True, "a program"),
    ("IMAGE_FILE_32BIT_MACHINE", True, "32-bit"),
    ("IMAGE_FILE_DLL", False, "a program, not a library"),
    ("IMAGE_FILE_RELOCS_STRIPPED", False, "ASLR needs the relocations"),
    ("IMAGE_FILE_LARGE_ADDRESS_AWARE", False, "the figures are read as signed 32-bit numbers"),
]
DLL_FLAGS = [
    ("IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE", True, "ASLR"),
    ("IMAGE_DLLCHARACTERISTICS_NX_COMPAT", True, "DEP"),
    ("IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE", True, "no compatibility shims on a terminal server"),
    ("IMAGE_DLLCHARACTERISTICS_NO_SEH", True, "nothing in the image registers an SEH handler"),
    ("IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA", False, "a 64-bit-only flag"),
    ("IMAGE_DLLCHARACTERISTICS_NO_ISOLATION", False, "the loader would ignore the manifest"),
    ("IMAGE_DLLCHARACTERISTICS_FORCE_INTEGRITY", False, "the exe is not signed"),
    ("IMAGE_DLLCHARACTERISTICS_APPCONTAINER", False, "a desktop program"),
    ("IMAGE_DLLCHARACTERISTICS_WDM_DRIVER", False, "not a driver"),
    ("IMAGE_DLLCHARACTERISTICS_GUARD_CF", False, "the image has no guard tables"),
]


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


def resource_leaves(pe):
    """Every resource as (type id, resource id, language id, data entry)."""
    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    leaves = []
    for t in root.entries if root else []:
        for r in t.directory.entries:
            for lang in r.directory.entries:
                leaves.append((t.id, r.id, lang.id, lang.data.struct))
    return leaves


def check_header_flags(checks, pe):
    fh, oh = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    for table, value, names in ((FILE_FLAGS, fh.Characteristics, pefile.IMAGE_CHARACTERISTICS),
                                (DLL_FLAGS, oh.DllCharacteristics, pefile.DLL_CHARACTERISTICS)):
        for flag, wanted, why in table:
            short = flag.replace("IMAGE_DLLCHARACTERISTICS_", "").replace("IMAGE_FILE_", "")
            present = bool(value & names[flag])
            checks.check(f"flag {short} {'set' if wanted else 'not set'} ({why})", present == wanted, hex(value))
    relocs = oh.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]].Size
    checks.check("relocations present (ASLR can move the image)", relocs > 0, f"{relocs} bytes")
    # A NO_SEH image has no list of safe handlers either: any such table would
    # contradict the flag.
    load_config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
    handlers = getattr(load_config.struct, "SEHandlerCount", 0) if load_config else 0
    checks.check("no SafeSEH handler table", not handlers,
                 "no load config" if load_config is None else f"{handlers} handlers")


def check_resource_languages(checks, pe):
    leaves = resource_leaves(pe)
    for type_id, what in ((RT_ICON, "icon"), (RT_GROUP_ICON, "icon group"), (RT_VERSION, "version"),
                          (RT_MANIFEST, "manifest")):
        langs = sorted({lang for t, _, lang, _ in leaves if t == type_id})
        checks.check(f"resource language: {what} is 0x{LANG_ZH_CN:04x}", langs == [LANG_ZH_CN],
                     ", ".join(f"0x{lang:04x}" for lang in langs) or "absent")
    other = [f"type {t} id {r}: 0x{lang:04x}" for t, r, lang, _ in leaves if lang != LANG_ZH_CN]
    checks.check(f"resource language: no resource in another language", not other, "; ".join(other))


def icon_image_size(data):
    """(width, height) of one RT_ICON image: a DIB (height counts the AND mask
    too) or a PNG."""
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", data[16:24])
    if len(data) < 40:
        return None
    width, height = struct.unpack("<ii", data[4:12])
    return width, height // 2


def check_icon_group(checks, pe):
    data = resource_data(pe, RT_GROUP_ICON, 1)
    checks.check("icon: RT_GROUP_ICON 1 present", data is not None)
    entries = []
    if data is not None and len(data) >= 6:
        reserved, kind, count = struct.unpack("<HHH", data[:6])
        if reserved == 0 and kind == 1 and len(data) >= 6 + 14 * count:
            for k in range(count):
                w, h, _, _, _, _, size, icon_id = struct.unpack("<BBBBHHIH", data[6 + 14 * k:20 + 14 * k])
                # 0 stands for 256 in a group entry.
                entries.append((w or 256, h or 256, size, icon_id))
    sizes = ", ".join(f"{w}x{h}" for w, h, _, _ in entries) or "no entries"
    checks.check("icon: group 1 has a large image (32x32 or bigger)",
                 any(w >= 32 and h >= 32 for w, h, _, _ in entries), sizes)
    checks.check("icon: group 1 has a small 16x16 image", any((w, h) == (16, 16) for w, h, _, _ in entries), sizes)
    problems = []
    for w, h, size, icon_id in entries:
        image = resource_data(pe, RT_ICON, icon_id)
        if image is None:
            problems.append(f"{w}x{h}: RT_ICON {icon_id} missing")
        elif len(image) != size:
            problems.append(f"{w}x{h}: RT_ICON {icon_id} has {len(image)} bytes, the group says {size}")
        elif icon_image_size(image) != (w, h):
            problems.append(f"{w}x{h}: RT_ICON {icon_id} is {icon_image_size(image)}")
    checks.check("icon: every group entry points to an RT_ICON of its size and length",
                 entries and not problems, "; ".join(problems) or sizes)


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
    checks.check(f"size at most {SIZE_LIMIT} bytes", len(raw) <= SIZE_LIMIT, f"{len(raw)} bytes")

    fh, oh = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    checks.check("machine is i386", fh.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"],
                 hex(fh.Machine))
    checks.check("subsystem is Windows GUI", oh.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
                 str(oh.Subsystem))
    check_header_flags(checks, pe)

    fixed_file, fixed_product, strings = version_info(pe)
    checks.check("version: fixed FileVersion 1.0.0.0", fixed_file == VERSION, str(fixed_file))
    checks.check("version: fixed ProductVersion 1.0.0.0", fixed_product == VERSION, str(fixed_product))
    checks.check("version: string FileVersion 1.0.0.0", strings.get("FileVersion") == VERSION_TEXT,
                 repr(strings.get("FileVersion")))
    checks.check("version: string ProductVersion 1.0.0.0", strings.get("ProductVersion") == VERSION_TEXT,
                 repr(strings.get("ProductVersion")))

    check_manifest(checks, pe)
    check_icon_group(checks, pe)
    check_resource_languages(checks, pe)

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
