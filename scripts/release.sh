#!/usr/bin/env bash
# Builds the shipped 32-bit exe (installing what is missing) and packs the
# release: dist/memstatus-<version>-win32.zip with memstatus.exe, README.txt
# (README.zh-CN.md for Notepad) and LICENSE.txt, and dist/SHA256SUMS. The
# version in the zip's name is the one app/version.h defines. With the same
# compilers, the same commit gives the same bytes in any folder on any day.
#
#   bash scripts/release.sh [OUTPUT_DIR]      (default: dist/ in the tree)
#
# Environment (optional): SOURCE_DATE_EPOCH, the time stamped on the zip's entries (default: the
# time of the HEAD commit; needed where the tree is no git checkout).
set -euo pipefail
LOG_TAG=release
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
OUT=$(mkdir -p "${1:-$ROOT/dist}" && cd "${1:-$ROOT/dist}" && pwd)

install_and_lock release || exit 1
build_product || exit 1
if [ -d "$ROOT/.git" ] || [ -f "$ROOT/.git" ]; then
  [ -z "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ] ||
    log "note: the tree has uncommitted changes; the zip is not that of a commit"
fi
zip=$(/usr/bin/python3 "$ROOT/scripts/package_release.py" --root "$ROOT" --exe "$BUILD/i686/memstatus.exe" --out "$OUT")
log "memstatus.exe SHA-256: $(sha256sum "$BUILD/i686/memstatus.exe" | cut -d' ' -f1)"
echo "$zip"
echo "SHA-256: $(sha256sum "$zip" | cut -d' ' -f1)"
