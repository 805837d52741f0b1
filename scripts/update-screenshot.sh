#!/usr/bin/env bash
# Refreshes docs/window.png, the picture of the window in the README. It shows
# a chosen, typical sample rather than this machine's memory (a machine with
# more than 4 GB saturates every figure): the test build (memstatus_test.exe)
# runs headless with this record, and the centred 318x154 window is cut out of
# the 1024x768 virtual desktop once a refresh with it has painted.
# scripts/run.sh keeps showing the live figures. Run by hand when the look
# changes; CI does not run it.
set -uo pipefail
LOG_TAG=screenshot
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# 2 GB of physical memory, 61 % in use (six gauge segments lit), a 4 GB
# paging file about half used, and the 2 GB address space of a 32-bit
# process. The fields in the record's order: length, load, total and
# available physical, total and available paging file, total and available
# virtual (bytes).
RECORD="32 61 2146951168 837308416 4293918720 2232836096 2147352576 1884291072"

install_and_lock || exit 1
build_tree x86_64 memstatus_test || exit 1
start_wine_session 1024x768 || exit 1

work=$(mktemp -d)
echo "$RECORD" >"$work/record.txt"
EXE=$BUILD/x86_64/memstatus_test.exe
MEMSTATUS_TEST_RECORD=$(winepath_w "$work/record.txt") MEMSTATUS_TEST_LOG=$(winepath_w "$work/log.txt") \
  env -C "$(dirname "$EXE")" "$WINE" "$EXE" &
CHILD_PID=$!

# The window shows after the first refresh; the cut is taken after a later
# one has ended, so that the figures and gauge are on screen.
shown_refreshes() {
  cat "$work/log.txt" 2>/dev/null | awk '/ window-shown/ { s = 1 } s && / refresh-end/ { n++ } END { print n + 0 }'
}
for ((i = 0; i < 300; i++)); do
  [ "$(shown_refreshes)" -ge 2 ] && break
  kill -0 "$CHILD_PID" 2>/dev/null || break
  sleep 0.1
done
if [ "$(shown_refreshes)" -lt 2 ]; then
  log "the window did not show the record in time"
  rm -rf "$work"
  exit 1
fi
shot=$work/desktop.png
import -display "$DISPLAY" -window root -crop 1024x768+0+0 +repage "$shot" 2>/dev/null &&
  convert "$shot" -crop 318x154+353+307 +repage "$ROOT/docs/window.png" || { log "no screenshot"; rm -rf "$work"; exit 1; }
if ! press_esc_and_wait "$CHILD_PID"; then
  log "the program did not end on Esc within 10 s (the picture is saved)"
  rm -rf "$work"
  exit 1  # the EXIT trap ends Wine and the X server
fi
wait "$CHILD_PID"
rc=$?
CHILD_PID=
stop_wine
rm -rf "$work"
log "updated $ROOT/docs/window.png (the program ended with exit code $rc)"
