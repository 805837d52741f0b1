# Shared by scripts/run.sh and scripts/test.sh (source it, do not run it).
# Builds the three trees and runs Windows programs under 64-bit Wine in a
# private X server with a private, reusable Wine prefix.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${MEMSTATUS_BUILD_DIR:-$ROOT/build}
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
PREFIX_DIR=$BUILD/wineprefix
# Bump when the prefix preparation below changes: older prefixes are redone.
PREFIX_STAMP_CONTENT="memstatus-prefix v1"

log() { printf '%s [%3ds]: %s\n' "${LOG_TAG:-memstatus}" "$SECONDS" "$*" >&2; }

# --- single user of the build folder at a time -------------------------------
take_build_lock() {
  mkdir -p "$BUILD"
  exec 9>"$BUILD/.lock"
  if ! flock -n 9; then
    log "another run uses $BUILD, waiting for it"
    flock 9
  fi
}

# --- building ----------------------------------------------------------------
# configure_tree NAME TOOLCHAIN [extra cmake args...]
configure_tree() {
  local name=$1 toolchain=$ROOT/cmake/$2 dir=$BUILD/$1
  shift 2
  if [ ! -f "$dir/CMakeCache.txt" ] || [ ! -f "$dir/Makefile" ]; then
    log "configuring $name"
    run_child cmake -S "$ROOT" -B "$dir" -G "Unix Makefiles" \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel "$@" >"$dir.configure.log" 2>&1 || {
      cat "$dir.configure.log" >&2; return 1; }
  fi
}

# build_tree NAME [targets...]   (all targets when none are named)
build_tree() {
  local name=$1 dir=$BUILD/$1
  shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  log "building $name${*:+ ($*)}"
  run_child cmake --build "$dir" -j2 "${targets[@]}" >"$dir.build.log" 2>&1 || {
    tail -n 60 "$dir.build.log" >&2
    log "build of $name failed, full log: $dir.build.log"
    return 1; }
}

# Installs what is missing and takes the build folder for this run.
install_and_lock() {
  bash "$ROOT/scripts/setup.sh" || { log "package setup failed"; return 1; }
  take_build_lock
  install_cleanup_trap
}

# The shipped exe: build/i686/memstatus.exe.
build_product() { configure_i686 && build_tree i686 memstatus; }

configure_native() { configure_tree native native.cmake; }
configure_x86_64() { configure_tree x86_64 x86_64-w64-mingw32.cmake -DCMAKE_CROSSCOMPILING_EMULATOR=$WINE; }
configure_i686() { configure_tree i686 i686-w64-mingw32.cmake -DMEMSTATUS_WINDOWS_TESTS=OFF; }

# --- private X server ----------------------------------------------------------
XVFB_PID=
start_xvfb() {
  local dfile
  dfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$dfile" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$dfile" ]; then
    rm -f "$dfile"; log "Xvfb did not start"; return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$dfile")"
  rm -f "$dfile"
}

# --- Wine ------------------------------------------------------------------
wine_env() {
  export WINEPREFIX=$PREFIX_DIR WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # For Wine's code page 936. Bash itself may warn that it cannot switch: a
  # shell started before setup generated the locale keeps its old list, but
  # the programs it starts find the locale.
  { export LC_ALL=zh_CN.UTF-8; } 2>/dev/null
  unset WINELOADER WINESERVER_PATH
}

WINE_STARTED=
# Ends the wineserver of our prefix (and with it every program in it).
stop_wine() {
  [ -n "$WINE_STARTED" ] || return 0
  WINEPREFIX=$PREFIX_DIR timeout 20 "$WINESERVER" -w 2>/dev/null || WINEPREFIX=$PREFIX_DIR "$WINESERVER" -k 2>/dev/null || true
}
kill_wine() {
  [ -n "$WINE_STARTED" ] || return 0
  WINEPREFIX=$PREFIX_DIR "$WINESERVER" -k 2>/dev/null || true
  WINEPREFIX=$PREFIX_DIR timeout 10 "$WINESERVER" -w 2>/dev/null || true
}
stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
# The trap handler: whatever happened, nothing we started stays behind.
cleanup_session() {
  kill_wine
  WINE_STARTED=
  stop_xvfb
}
install_cleanup_trap() {
  trap 'cleanup_session; stop_busy_loops' EXIT
  trap 'log "interrupted"; kill_child; exit 130' INT TERM HUP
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

# Ends a program the way a user would, Esc to its window (xdotool puts the
# pointer over the desktop and types the key), and waits up to 10 s for its
# process to end; false when it still runs. press_esc_and_wait PID
press_esc_and_wait() {
  xdotool mousemove 512 384 key Escape 2>/dev/null
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$1" 2>/dev/null
}

# Writes one registry value in the prefix: reg_set KEY NAME DATA
reg_set() {
  timeout 60 "$WINE" reg add "$1" /v "$2" /d "$3" /f >/dev/null 2>&1
}

# Makes the prefix ready (once): wineboot, fonts, registry. A later run finds
# the stamp and reuses it.
ensure_prefix() {
  wine_env
  WINE_STARTED=1
  # A prefix made before 32-bit Wine could run lacks its 32-bit side for good
  # (32-bit programs then fail with exit code 53): such a prefix is redone.
  local wow64_kernel=$PREFIX_DIR/drive_c/windows/syswow64/kernel32.dll
  if [ "$(cat "$PREFIX_DIR/.memstatus-stamp" 2>/dev/null)" = "$PREFIX_STAMP_CONTENT" ] && [ -f "$wow64_kernel" ]; then
    return 0
  fi
  log "creating Wine prefix $PREFIX_DIR (about 2 min with its 32-bit side under emulation)"
  rm -rf "$PREFIX_DIR"
  mkdir -p "$PREFIX_DIR"
  timeout 400 "$WINE" wineboot --init >/dev/null 2>&1 || { log "wineboot failed"; return 1; }
  timeout 60 "$WINESERVER" -w
  [ -f "$wow64_kernel" ] || { log "the prefix has no 32-bit side (is scripts/setup-emulation.sh done?)"; return 1; }
  local fonts=$PREFIX_DIR/drive_c/windows/Fonts
  mkdir -p "$fonts"
  # Wine's own fonts (Marlett draws the caption buttons) ...
  cp -f /usr/share/wine/fonts/* "$fonts/"
  # ... and a CJK font, also linked behind the usual Chinese face names so
  # that GDI finds it whatever face a program asks for.
  cp -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/"
  local reg
  reg=$(mktemp --suffix=.reg)
  cat >"$reg" <<'EOF'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"WenQuanYi Micro Hei & WenQuanYi Micro Hei Mono (TrueType)"="wqy-microhei.ttc"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"SimSun"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"SimHei"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"\u5b8b\u4f53"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"
EOF
  # 宋体 written as UTF-16 by python so regedit gets the real name.
  /usr/bin/python3 - "$reg" <<'EOF'
import sys
p = sys.argv[1]
t = open(p, encoding='ascii').read().replace('"\\u5b8b\\u4f53"', '"\u5b8b\u4f53"')
open(p, 'wb').write(b'\xff\xfe' + t.replace('REGEDIT4', 'Windows Registry Editor Version 5.00').replace('\n', '\r\n').encode('utf-16-le'))
EOF
  timeout 60 "$WINE" regedit /S "$(winepath_w "$reg")" >/dev/null 2>&1 || { rm -f "$reg"; log "regedit failed"; return 1; }
  rm -f "$reg"
  timeout 60 "$WINESERVER" -w
  echo 1024x768 >"$PREFIX_DIR/.memstatus-desktop"
  echo "$PREFIX_STAMP_CONTENT" >"$PREFIX_DIR/.memstatus-stamp"
}

# Unix path -> Windows path through the Z: drive.
winepath_w() { printf 'Z:%s' "$(printf '%s' "$1" | tr '/' '\\')"; }

# Sets the size of the virtual desktop (e.g. 1023x768) for the programs
# started from now on: rewrites the Desktops value and lets the wineserver
# end, so that the next start reads it.
set_desktop_size() {
  local size=$1
  [ "$(cat "$PREFIX_DIR/.memstatus-desktop" 2>/dev/null)" = "$size" ] && return 0
  kill_wine
  reg_set 'HKCU\Software\Wine\Explorer\Desktops' Default "$size" || { log "could not set desktop size"; return 1; }
  timeout 60 "$WINESERVER" -w
  echo "$size" >"$PREFIX_DIR/.memstatus-desktop"
}

# start_wine_session [DESKTOP_SIZE]: private X server, prefix ready, desktop size.
start_wine_session() {
  install_cleanup_trap
  start_xvfb || return 1
  ensure_prefix || return 1
  set_desktop_size "${1:-1024x768}"
}
