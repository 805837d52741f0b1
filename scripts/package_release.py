#!/usr/bin/python3
"""Packs the release zip and its checksum file; scripts/release.sh builds the
exe and calls this.

    package_release.py --root SOURCE_TREE --exe memstatus.exe --out DIR

Writes DIR/memstatus-<version>-win32.zip and DIR/SHA256SUMS and prints the
zip's path. The version comes from app/version.h. The zip is the same bytes
for the same sources wherever and whenever it is made: its three entries go
in a fixed order with fixed attributes and fixed compression settings, and
every entry carries one time, the commit's (SOURCE_DATE_EPOCH when set, else
the time of the tree's HEAD commit), never today's.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile

BOM = b"\xef\xbb\xbf"
# Regular file, rw-r--r--, made on a Unix system: what unzip tools expect.
ENTRY_ATTRIBUTES = (0o100644 << 16)
ENTRY_SYSTEM = 3
COMPRESSION = zipfile.ZIP_DEFLATED
COMPRESS_LEVEL = 9


def read_version(root):
    text = open(os.path.join(root, "app", "version.h"), encoding="ascii").read()
    parts = []
    for part in ("MAJOR", "MINOR", "PATCH", "BUILD"):
        m = re.search(rf"^#define APP_VERSION_{part} (\d+)\s*$", text, re.M)
        if not m:
            raise SystemExit(f"package_release: APP_VERSION_{part} not found in app/version.h")
        parts.append(m.group(1))
    return ".".join(parts)


def zip_name(version):
    return f"memstatus-{version}-win32.zip"


def source_time(root):
    """Seconds since 1970 of the sources: SOURCE_DATE_EPOCH, else HEAD's
    commit time."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        out = subprocess.run(["git", "-C", root, "log", "-1", "--format=%ct", "HEAD"], check=True,
                             capture_output=True, text=True).stdout.strip()
        return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        raise SystemExit(f"package_release: {root} is not a git checkout with a commit; "
                         "set SOURCE_DATE_EPOCH to the sources' time")


def windows_text(data, bom):
    """UTF-8 text with CRLF line ends (and a BOM when asked), so that Notepad
    on any Windows shows it."""
    text = data.decode("utf-8")
    text = text.lstrip("\ufeff").replace("\r\n", "\n").replace("\r", "\n").replace("\n", "\r\n")
    return (BOM if bom else b"") + text.encode("utf-8")


def entries(root, exe):
    """The zip's entries in their order: (name, bytes)."""
    return [
        ("memstatus.exe", open(exe, "rb").read()),
        ("README.txt", windows_text(open(os.path.join(root, "README.zh-CN.md"), "rb").read(), bom=True)),
        ("LICENSE.txt", windows_text(open(os.path.join(root, "LICENSE"), "rb").read(), bom=False)),
    ]


def zip_time(epoch):
    # A zip entry holds a local date and time without a zone, from 1980 on;
    # UTC makes it the same on every machine.
    return max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))


def write_atomically(path, data):
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp-")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)


def build_zip(items, epoch):
    fd, tmp = tempfile.mkstemp(prefix="memstatus-zip-")
    os.close(fd)
    try:
        with zipfile.ZipFile(tmp, "w") as zf:
            for name, data in items:
                name.encode("ascii")  # every unzip tool shows ASCII names alike
                info = zipfile.ZipInfo(name, date_time=zip_time(epoch))
                info.create_system = ENTRY_SYSTEM
                info.external_attr = ENTRY_ATTRIBUTES
                info.compress_type = COMPRESSION
                zf.writestr(info, data, compress_type=COMPRESSION, compresslevel=COMPRESS_LEVEL)
        return open(tmp, "rb").read()
    finally:
        os.unlink(tmp)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True, help="the source tree (app/version.h, README.zh-CN.md, LICENSE)")
    ap.add_argument("--exe", required=True, help="the built 32-bit memstatus.exe")
    ap.add_argument("--out", required=True, help="the folder for the zip and SHA256SUMS")
    args = ap.parse_args()

    name = zip_name(read_version(args.root))
    data = build_zip(entries(args.root, args.exe), source_time(args.root))
    os.makedirs(args.out, exist_ok=True)
    # Zips of earlier versions would not match the checksum file.
    for old in os.listdir(args.out):
        if re.fullmatch(r"memstatus-.*-win32\.zip", old) and old != name:
            os.unlink(os.path.join(args.out, old))
    write_atomically(os.path.join(args.out, name), data)
    write_atomically(os.path.join(args.out, "SHA256SUMS"),
                     f"{hashlib.sha256(data).hexdigest()}  {name}\n".encode("ascii"))
    print(os.path.join(args.out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
