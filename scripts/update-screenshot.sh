#!/usr/bin/env bash
# Refreshes the pictures of the window: docs/window.png, the one in the
# README, and docs/systems/<system>.png, the window under each system that
# the tests also run under, and under High Contrast White (contrastwhite),
# which no test needs (docs/systems.md shows them side by side). Each
# shows a chosen, typical sample rather than this machine's memory (a
# machine with more than 4 GB saturates every figure): the test build
# (memstatus_test.exe) runs with this record under Wine, and the centred
# 318x154 window is cut out of the virtual desktop once a refresh with it
# has painted. scripts/run.sh keeps showing the live figures. Run by hand
# when the look changes; CI does not run it.
#
#   bash scripts/update-screenshot.sh [SYSTEM...]   default: all of them
set -uo pipefail
LOG_TAG=screenshot
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# 2 GB of physical memory, 61 % in use (six gauge segments lit), a commit
# limit (physical memory plus the paging file) of 4 GB about half used, and
# the 2 GB address space of a 32-bit process. The fields in the record's order: length, load, total and
# available physical, total and available paging file, total and available
# virtual (bytes).
RECORD="32 61 2146951168 837308416 4293918720 2232836096 2147352576 1884291072"

systems=("$@")
((${#systems[@]})) || systems=(win64 dpi120 dpi144 cp1252 screen1920x1080 theme contrast contrastwhite)

install_and_lock || exit 1
build_tree x86_64 memstatus_test || exit 1
mkdir -p "$ROOT/docs/systems"
failed=0
for system in "${systems[@]}"; do
  out=$ROOT/docs/systems/$system.png
  if picture_of_window "$system" "$RECORD" "$out"; then
    log "updated $out"
    [ "$system" != win64 ] || { cp "$out" "$ROOT/docs/window.png"; log "updated $ROOT/docs/window.png"; }
  else
    failed=1
  fi
done
exit $failed
