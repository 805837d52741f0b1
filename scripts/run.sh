#!/usr/bin/env bash
# Installs what is missing, builds the program and opens its window under Wine.
# With DISPLAY set the window opens on that display (inside Wine's 1024x768
# virtual desktop) and the script waits until it is closed. Without DISPLAY it
# runs in a private X server for a few seconds, saves a screenshot as
# build/screenshot.png, then presses Esc and reports the exit code.
#
# 64-bit Wine runs the x86-64 twin (build/x86_64/memstatus.exe, same sources)
# in a prefix without a 32-bit side, which takes seconds to make; the shipped
# 32-bit exe is build/i686/memstatus.exe. Only the packages for this are
# installed (scripts/setup.sh run): no 32-bit Wine, no emulation.
# Environment (optional):
#   MEMSTATUS_RUN_EXE      the exe to run instead of the twin
#   MEMSTATUS_RUN_SECONDS  how long the window stays without DISPLAY once it
#                          shows (default 5)
set -uo pipefail
LOG_TAG=run
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# What the window showed, in one line once the program has ended. The twin
# is a 64-bit process: each figure it shows is capped at 4194303 K (4 GB).
figures_note() {
  [ -z "${MEMSTATUS_RUN_EXE:-}" ] || return 0
  local kb
  kb=$(sed -n 's/^MemTotal: *\([0-9]*\) kB/\1/p' /proc/meminfo)
  if [ "${kb:-0}" -gt 4194303 ]; then
    log "the window was the x86-64 twin, a 64-bit process: with $((kb / 1048576)) GB here its six figures stop at 4194303 K; the shipped 32-bit exe is $BUILD/i686/memstatus.exe"
  else
    log "the window was the x86-64 twin, a 64-bit process with the same sources; the shipped 32-bit exe is $BUILD/i686/memstatus.exe"
  fi
}

install_and_lock run || exit 1
build_product || exit 1
build_tree x86_64 memstatus || exit 1
log "built $BUILD/i686/memstatus.exe (shipped, 32-bit) and $BUILD/x86_64/memstatus.exe (x86-64 twin)"
EXE=${MEMSTATUS_RUN_EXE:-$BUILD/x86_64/memstatus.exe}

if [ -n "${DISPLAY:-}" ]; then
  prepare_wine 1024x768 || exit 1
  log "opening $EXE on $DISPLAY; close the window (or press Esc) to end"
  run_child env -C "$(dirname "$EXE")" "$WINE" "$EXE"
  rc=$?
  log "the program ended with exit code $rc"
  figures_note
  exit $rc
fi

start_wine_session 1024x768 || exit 1
seconds=${MEMSTATUS_RUN_SECONDS:-5}
log "no DISPLAY: running $EXE in a private X server ($DISPLAY)"
env -C "$(dirname "$EXE")" "$WINE" "$EXE" &
CHILD_PID=$!
# The window is drawn inside Wine's desktop, which X does not see as windows
# of their own: it has shown once the middle of the screen, where the
# centred window is, differs from the desktop's corner. A busy machine may
# take a while to get there.
pixel() { import -display "$DISPLAY" -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | awk 'NR == 2 { print $3 }'; }
desktop=$(side_desktop win64)
shown=
for ((i = 0; i < 600; i++)); do
  kill -0 "$CHILD_PID" 2>/dev/null || break
  middle=$(pixel $((${desktop%x*} / 2)) $((${desktop#*x} / 2)))
  if [ -n "$middle" ] && [ "$middle" != "$(pixel 2 2)" ]; then shown=1; break; fi
  sleep 0.2
done
if ! kill -0 "$CHILD_PID" 2>/dev/null; then
  wait "$CHILD_PID"
  log "the program ended early, exit code $?"
  exit 1
fi
[ -n "$shown" ] || { log "the window did not show within two minutes"; exit 1; }
log "the window shows; closing it in $seconds s"
sleep "$seconds"
shot=$BUILD/screenshot.png
# The screen outside Wine's desktop is empty: keep the desktop only.
import -display "$DISPLAY" -window root -crop "$desktop+0+0" +repage "$shot" 2>/dev/null &&
  log "screenshot saved: $shot" || log "could not save a screenshot"
if ! press_esc_and_wait win64 "$CHILD_PID"; then
  log "the program did not end on Esc within 10 s; killing it"
  exit 1  # the EXIT trap ends Wine and the X server
fi
wait "$CHILD_PID"
rc=$?
CHILD_PID=
stop_wine
log "the program ended cleanly on Esc, exit code $rc"
figures_note
exit $rc
