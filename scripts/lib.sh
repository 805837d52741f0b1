# shellcheck shell=bash
# Shared by the scripts (source it, do not run it): the build folder and its
# lock, building the trees through CMake's presets (CMakePresets.json), and a
# private X server and Wine prefix for the scripts that show the program.
# tests/wine/wine.sh does the Wine work, for CTest and for these scripts;
# tests/wine/common.sh names Wine's programs and the systems for both.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build
source "$ROOT/tests/wine/common.sh"
WINE_SH=$ROOT/tests/wine/wine.sh
WINE_STATE=$BUILD/wine

log() { printf '%s [%3ds]: %s\n' "${LOG_TAG:-memstatus}" "$SECONDS" "$*" >&2; }

# --- single user of the build folder at a time -------------------------------
# Two runs in one build folder would share its X servers and Wine prefixes.
take_build_lock() {
  mkdir -p "$BUILD"
  exec 9>"$BUILD/.lock"
  if ! flock -n 9; then
    log "another run uses $BUILD, waiting for it"
    flock 9
  fi
}

# Installs what is missing (setup.sh's arguments) and takes the build folder
# for this run.
install_and_lock() {
  bash "$ROOT/scripts/setup.sh" "$@" || { log "package setup failed"; return 1; }
  take_build_lock
  install_cleanup_trap
}

# --- cleaning up on the way out ----------------------------------------------
# One trap runs a list of cleanups, the newest first; each part of a script
# adds what it has started (a child, busy loops, a Wine side), so that no
# definition replaces another. at_exit COMMAND...
CLEANUPS=()
at_exit() { CLEANUPS+=("$*"); }
run_cleanups() {
  local i
  for ((i = ${#CLEANUPS[@]} - 1; i >= 0; i--)); do
    eval "${CLEANUPS[i]}"
  done
  CLEANUPS=()
}
install_cleanup_trap() {
  trap run_cleanups EXIT
  trap 'log "interrupted"; exit 130' INT TERM HUP
}

# --- building ----------------------------------------------------------------
# build_tree TREE [targets...]: configures build/TREE with the preset
# linux-TREE (again only when the presets changed since) and builds it, or the
# targets named (else the preset's own).
build_tree() {
  local name=$1 dir=$BUILD/$1
  shift
  mkdir -p "$BUILD"
  if [ ! -f "$dir/CMakeCache.txt" ] || [ "$ROOT/CMakePresets.json" -nt "$dir/CMakeCache.txt" ]; then
    log "configuring $name"
    # Presets are read from the current folder, so run CMake from the tree's.
    run_child env -C "$ROOT" cmake --preset "linux-$name" >"$dir.configure.log" 2>&1 || {
      cat "$dir.configure.log" >&2; log "configuring $name failed"; return 1; }
    touch "$dir/CMakeCache.txt"
  fi
  local targets=()
  (($#)) && targets=(--target "$@")
  log "building $name${*:+ ($*)}"
  run_child env -C "$ROOT" cmake --build --preset "linux-$name" -j "$(nproc)" "${targets[@]}" >"$dir.build.log" 2>&1 || {
    tail -n 60 "$dir.build.log" >&2
    log "build of $name failed, full log: $dir.build.log"
    return 1; }
}

# The shipped exe: build/i686/memstatus.exe.
build_product() { build_tree i686 memstatus; }

# --- Wine for the scripts ------------------------------------------------------
# start_wine_session [WxH]: a private X server (exported as DISPLAY), the
# 64-bit-only Wine prefix ready, Wine's virtual desktop at WxH (default
# 1024x768), and Wine's environment exported for "$WINE" PROGRAM.
WINE_STARTED=
start_wine_session() {
  install_cleanup_trap
  WINE_STARTED=1
  "$WINE_SH" "$WINE_STATE" start win64 || return 1
  "$WINE_SH" "$WINE_STATE" desktop win64 "${1:-1024x768}" || return 1
  export_wine_env
}
# The prefix without an X server of its own, for the caller's DISPLAY.
prepare_wine() {
  "$WINE_SH" "$WINE_STATE" prefix win64 &&
    "$WINE_SH" "$WINE_STATE" desktop win64 "${1:-1024x768}" &&
    export_wine_env
}
# Wine's variables, LC_ALL=zh_CN.UTF-8 among them, exported for the children.
# This shell cannot take that locale on the first run: setup.sh generated it
# after the shell started, and glibc remembers for the life of a process that
# it found no locale archive. Bash's warning about it is noise, so it is
# dropped; the programs started from here are new processes and find it.
export_wine_env() {
  eval "$("$WINE_SH" "$WINE_STATE" env win64)" 2>/dev/null
}
# Ends every program in the prefix, its wineserver and the X server.
stop_wine() {
  [ -n "$WINE_STARTED" ] || return 0
  "$WINE_SH" "$WINE_STATE" stop win64
  WINE_STARTED=
}
# Stops every side that has a folder under build/wine (win64, wow64, long and the
# systems'), for a run that ends before its cleanup fixtures could.
stop_all_sides() {
  local dir
  for dir in "$WINE_STATE"/*/; do
    [ -d "$dir" ] && "$WINE_SH" "$WINE_STATE" stop "$(basename "$dir")" 2>/dev/null
  done
  return 0
}

# picture_of_window SIDE RECORD OUT.png: starts SIDE (its X server, prefix
# and desktop), runs the test build with the memory record RECORD (the
# fields as MEMSTATUS_TEST_RECORD takes them), waits until a refresh after
# the window showed has ended, saves the window as OUT.png, ends the program
# with Esc and stops the side. The record makes the picture the same on any
# machine: a live reading would show this one's memory.
PICTURE_SIDE=
picture_of_window() {
  local side=$1 record=$2 out=$3 work rc=0 i
  work=$(mktemp -d)
  echo "$record" >"$work/record.txt"
  install_cleanup_trap
  "$WINE_SH" "$WINE_STATE" start "$side" || { rm -rf "$work"; return 1; }
  PICTURE_SIDE=$side
  local exe=$BUILD/x86_64/memstatus_test.exe
  (
    eval "$("$WINE_SH" "$WINE_STATE" env "$side")" 2>/dev/null
    MEMSTATUS_TEST_RECORD=$(winepath_w "$work/record.txt") MEMSTATUS_TEST_LOG=$(winepath_w "$work/log.txt") \
      exec env -C "$(dirname "$exe")" "$WINE" "$exe"
  ) &
  CHILD_PID=$!
  # The window shows after the first refresh; the picture is taken after a
  # later one has ended, so that the figures and gauge are on screen.
  shown_refreshes() {
    awk '/ window-shown/ { s = 1 } s && / refresh-end/ { n++ } END { print n + 0 }' "$work/log.txt" 2>/dev/null || echo 0
  }
  for ((i = 0; i < 600; i++)); do
    [ "$(shown_refreshes)" -ge 2 ] && break
    kill -0 "$CHILD_PID" 2>/dev/null || break
    sleep 0.1
  done
  local size box
  size=$(side_desktop "$side")
  if [ "$(shown_refreshes)" -lt 2 ]; then
    log "$side: the window did not show the record in time"; rc=1
  elif ! import -display "$(side_display "$side")" -window root -crop "${size}+0+0" +repage "$work/desktop.png" 2>/dev/null ||
       ! box=$(window_box "$work/desktop.png" "$size") ||
       ! convert "$work/desktop.png" -crop "$box" +repage "$out"; then
    log "$side: no screenshot of the window"; rc=1
  else
    log "$side: the window is $box on the $size desktop"
  fi
  press_esc_and_wait "$side" "$CHILD_PID" || log "$side: the program did not end on Esc within 10 s; ending it"
  kill "$CHILD_PID" 2>/dev/null
  wait "$CHILD_PID" 2>/dev/null
  CHILD_PID=
  "$WINE_SH" "$WINE_STATE" stop "$side"
  PICTURE_SIDE=
  rm -rf "$work"
  return $rc
}
stop_picture_side() { [ -z "$PICTURE_SIDE" ] || "$WINE_SH" "$WINE_STATE" stop "$PICTURE_SIDE"; }

# A side's desktop size (WxH) and its X server's display.
side_desktop() { cat "$WINE_STATE/$1/prefix/.memstatus-desktop"; }
side_display() { cat "$WINE_STATE/$1/display"; }

# window_box PNG WxH: the program's window in a picture of the whole
# desktop, as ImageMagick's crop geometry (WxH+X+Y). The window is the only
# thing on Wine's desktop, so it is what differs from the desktop's colour
# (the trim box); the box is widened to be centred, as the program centres
# its window, so that an edge drawn in the desktop's own colour (a colour
# scheme may do that) is kept.
window_box() {
  local box width=${2%x*} height=${2#*x}
  box=$(convert "$1" -format '%@' info: 2>/dev/null) || return 1
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  local wide=$((width - 2 * x)) high=$((height - 2 * y))
  ((2 * (x + w) - width > wide)) && wide=$((2 * (x + w) - width))
  ((2 * (y + h) - height > high)) && high=$((2 * (y + h) - height))
  ((wide > 0 && high > 0 && wide < width && high < height)) || return 1
  echo "${wide}x${high}+$(((width - wide) / 2))+$(((height - high) / 2))"
}

# Ends the program the way a user would, Esc to its window: xdotool puts the
# pointer on the middle of the side's desktop, where the program centres its
# window, and types the key. Then waits up to 10 s for the process to end;
# false when it still runs. press_esc_and_wait SIDE PID
press_esc_and_wait() {
  local size i
  size=$(side_desktop "$1")
  DISPLAY=$(side_display "$1") xdotool mousemove $((${size%x*} / 2)) $((${size#*x} / 2)) key Escape 2>/dev/null
  for ((i = 0; i < 100; i++)); do
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$2" 2>/dev/null
}

# --- a busy machine, on purpose ------------------------------------------------
# One endless shell loop per core, as a stand-in for whatever else a shared
# machine runs. Each ends by itself after two hours at the latest, and
# stop_busy_loops (also run on exit) ends them at once.
BUSY_PIDS=()
start_busy_loops() {
  local i
  for ((i = 0; i < $(nproc); i++)); do
    timeout 7200 bash -c 'while :; do :; done' &
    BUSY_PIDS+=($!)
  done
}
stop_busy_loops() {
  ((${#BUSY_PIDS[@]})) || return 0
  kill "${BUSY_PIDS[@]}" 2>/dev/null
  wait "${BUSY_PIDS[@]}" 2>/dev/null
  BUSY_PIDS=()
  return 0
}

# Runs a command in its own process group in the background and waits for
# it, so that a signal to the script is handled at once: the trap ends the
# command and everything it started. run_child CMD...
CHILD_PID=
run_child() {
  setsid -w "$@" &
  CHILD_PID=$!
  wait "$CHILD_PID"
  local rc=$?
  CHILD_PID=
  return $rc
}
kill_child() {
  [ -n "$CHILD_PID" ] && kill -TERM -- "-$CHILD_PID" 2>/dev/null
  CHILD_PID=
  return 0
}

# run_ctest LOG [ctest arguments...]: runs ctest with the Linux x86-64 preset
# (every test, through the other trees too) in its own process group, shows
# its output as it comes and keeps it in LOG. Sets CTEST_PASSED,
# CTEST_FAILED and CTEST_SKIPPED from CTest's own summary: its closing line
# counts a skipped test among those that did not fail, and its list of the
# tests that did not run names them. A run that ended without a summary (or
# with an error and no failed test) counts one failure, and so does each
# skip that tests/wine/expected-skips.txt does not expect (UNEXPECTED_SKIPS,
# shown by print_unexpected_skips).
run_ctest() {
  local logf=$1
  shift
  : >"$logf"
  setsid -w env -C "$ROOT" ctest --preset linux-x86_64 "$@" >"$logf" 2>&1 &
  CHILD_PID=$!
  # The live view runs beside it, so that the script waits in `wait`, where
  # a signal reaches its trap at once.
  tail -s 0.2 --pid="$CHILD_PID" -n +1 -f "$logf" &
  local view=$!
  wait "$CHILD_PID"
  local rc=$?
  wait "$view"
  CHILD_PID=
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logf" | tail -n 1)
  CTEST_SKIPPED=$(sed -n '/^The following tests did not run:/,/^[^[:space:]]/ p' "$logf" | grep -c '([^)]*)$')
  # CTEST_PASSED is read by the scripts that source this.
  # shellcheck disable=SC2034
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    CTEST_FAILED=${BASH_REMATCH[1]}
    CTEST_PASSED=$((BASH_REMATCH[2] - CTEST_FAILED - CTEST_SKIPPED))
  else
    CTEST_PASSED=0
    CTEST_FAILED=0
  fi
  if [ $rc -ne 0 ] && [ "$CTEST_FAILED" -eq 0 ]; then
    log "ctest ended with exit code $rc without a failed test: counted as one failure"
    CTEST_FAILED=1
  fi
  check_skips "$logf"
  ((${#UNEXPECTED_SKIPS[@]} == 0)) || rc=1
  return $rc
}

# The skips that may happen where the suite sets each system up itself:
# "WINE-VERSIONS CTEST-NAME-PATTERN WHY" lines. Any other skip means a
# guard that is wrong, and a check would vanish quietly.
EXPECTED_SKIPS=$ROOT/tests/wine/expected-skips.txt

# check_skips LOG: moves each skip of the ctest run in LOG that the list
# does not expect under this Wine from the skipped count to the failed one,
# and names it in UNEXPECTED_SKIPS.
UNEXPECTED_SKIPS=()
check_skips() {
  local major name
  major=$(wine_major)
  UNEXPECTED_SKIPS=()
  while read -r name; do
    skip_is_expected "$name" "$major" || UNEXPECTED_SKIPS+=("$name")
  done < <(sed -n '/^The following tests did not run:/,/^[^[:space:]]/ s/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$1")
  CTEST_FAILED=$((CTEST_FAILED + ${#UNEXPECTED_SKIPS[@]}))
  CTEST_SKIPPED=$((CTEST_SKIPPED - ${#UNEXPECTED_SKIPS[@]}))
}
skip_is_expected() {  # NAME WINE-MAJOR
  local versions pattern
  while read -r versions pattern _; do
    [[ -z $pattern || $versions == "#"* ]] && continue
    [[ ",$versions," == *",$2,"* && $1 =~ $pattern ]] && return 0
  done <"$EXPECTED_SKIPS"
  return 1
}

# One line per unexpected skip of the last check_skips, with the reason
# the case gave.
print_unexpected_skips() {
  local name reason
  for name in "${UNEXPECTED_SKIPS[@]}"; do
    reason=$(print_skip_reasons | grep -F "skipped: $name: " | head -n 1)
    echo "unexpected skip (counted as failed): $name: ${reason#"skipped: $name: "} [not expected under Wine $(wine_major) by tests/wine/expected-skips.txt]"
  done
}

# print_skip_reasons: one line per test that the last ctest run skipped, with
# the reason its output gave (GoogleTest's "file:line: Skipped" and the line
# after it), so that a skip says why where the counts are read.
print_skip_reasons() {
  local last=$BUILD/x86_64/Testing/Temporary/LastTest.log
  [ -f "$last" ] || return 0
  awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
       /: Skipped$/ { if ((getline reason) > 0) printf "skipped: %s: %s\n", name, substr(reason, 1, 160) }' "$last"
}

# Build folders from before the two prefixes had one prefix, with the 32-bit
# side, in build/wineprefix: it becomes the wow64 side's prefix rather than
# being built again under emulation.
adopt_old_prefix() {
  local old=$BUILD/wineprefix new=$WINE_STATE/wow64/prefix
  if [ -d "$old" ] && [ ! -e "$new" ]; then
    log "moving the Wine prefix $old to $new"
    mkdir -p "$WINE_STATE/wow64" && mv "$old" "$new"
  fi
}

# What every script that sources this ends on its way out, in this order:
# the child it waits for, a picture's side, the session's Wine, the busy
# loops. A script adds its own with at_exit.
at_exit stop_busy_loops
at_exit stop_wine
at_exit stop_picture_side
at_exit kill_child
