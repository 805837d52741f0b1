#!/usr/bin/env bash
# Reproducible build: a second, clean build of the i686 product in a temporary
# folder must give the same bytes as the reference exe.
#   tests/static/repro_check.sh [reference exe] [toolchain file] [cmake]
# CTest passes the i686 tree's exe, its toolchain file and CMake itself.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
REF=${1:-$ROOT/build/i686/memstatus.exe}
TOOLCHAIN=${2:-$ROOT/cmake/i686-w64-mingw32.cmake}
CMAKE=${3:-cmake}
[ -f "$REF" ] || { echo "repro_check: $REF missing" >&2; exit 1; }
tmp=$(mktemp -d /tmp/memstatus-repro.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 130' INT TERM
if ! "$CMAKE" -S "$ROOT" -B "$tmp" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
      -DCMAKE_BUILD_TYPE=MinSizeRel -DMEMSTATUS_WINDOWS_TESTS=OFF >"$tmp/log" 2>&1 ||
   ! "$CMAKE" --build "$tmp" -j2 --target memstatus >>"$tmp/log" 2>&1; then
  tail -n 40 "$tmp/log" >&2
  echo "repro_check: second build failed" >&2
  exit 1
fi
if cmp "$REF" "$tmp/memstatus.exe"; then
  echo "repro_check: second clean build is byte-identical ($(sha256sum <"$REF" | cut -c1-16)…, $(stat -c %s "$REF") bytes)"
else
  echo "repro_check: second build differs from $REF" >&2
  exit 1
fi
