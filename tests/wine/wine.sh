#!/usr/bin/env bash
# Runs the Windows programs of this project under 64-bit Wine on Linux, for
# CTest (as the cross-compiling emulator and as the fixtures that set up and
# tear down what the tests share) and for the scripts.
#
#   wine.sh STATE_DIR run EXE [ARGS...]   run EXE and pass its exit code on
#   wine.sh STATE_DIR start SIDE          prefix ready, X server and wineserver up
#   wine.sh STATE_DIR stop SIDE           end every program, wineserver and X server of SIDE
#   wine.sh STATE_DIR desktop SIDE WxH    size of the virtual desktop from now on
#   wine.sh STATE_DIR prefix SIDE         only make the prefix ready (no display needed)
#   wine.sh STATE_DIR env SIDE            print the environment of SIDE as shell exports
#
# A side is one Wine prefix with its own X server and wineserver, under
# STATE_DIR/SIDE:
#   win64  no 32-bit side: wineboot takes seconds. Runs the x86-64 twin (the
#          tests, scripts/run.sh).
#   wow64  with the 32-bit side, which wineboot builds under user-mode
#          emulation here (half a minute, scripts/setup-emulation.sh first).
#          Runs the shipped 32-bit exe.
#   long   the default system again, for the cases that hold a desktop for
#          a minute or more (tests/windows/suites.txt, own-desktop): a copy
#          of win64's prefix with no settings, so that they run beside
#          win64's cases.
#   the systems of tests/wine/systems.txt (dpi120, cp1252, ...)
#          the systems that the system tests also run under: each a copy of
#          win64's prefix with the settings that the list gives it, as a
#          user's Windows may have them.
# `run` takes its side from MEMSTATUS_WINE_SIDE (default win64). Each side's
# X server and Wine desktop are its own, so two sides' windows never meet.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Bump when the preparation of a prefix below changes: older prefixes are redone.
STAMP_CONTENT="memstatus-prefix v1"

say() { printf 'wine.sh: %s\n' "$*" >&2; }

[ $# -ge 2 ] || { say "usage: wine.sh STATE_DIR run|start|stop|desktop|prefix|env ..."; exit 2; }
STATE=$1
COMMAND=$2
shift 2

SYSTEMS=$(system_names all | tr '\n' ' ')

side_paths() {  # SIDE
  case " win64 wow64 long $SYSTEMS " in
    *" $1 "*) ;;
    *) say "unknown side '$1' (win64, wow64, long or one of: $SYSTEMS)"; exit 2 ;;
  esac
  SIDE=$1
  DIR=$STATE/$SIDE
  PREFIX=$DIR/prefix
  mkdir -p "$DIR"
  system_settings
}

# What a side changes against win64: the settings of its block in
# tests/wine/systems.txt, each one that a user's Windows can have and that
# Wine shows the way Windows does (none for long, which has no block).
LOCALE=zh_CN.UTF-8
DESKTOP=1024x768
XVFB_SCREEN=1280x1024x24
TEMP_FOLDER=
system_settings() {
  is_system || return 0
  LOCALE=$(system_value "$SIDE" locale)
  DESKTOP=$(system_value "$SIDE" desktop)
  XVFB_SCREEN=$(system_value "$SIDE" xscreen)
  TEMP_FOLDER=$(system_value "$SIDE" temp)
  : "${LOCALE:=zh_CN.UTF-8}" "${DESKTOP:=1024x768}" "${XVFB_SCREEN:=1280x1024x24}"
}
is_system() { [ "$SIDE" != win64 ] && [ "$SIDE" != wow64 ]; }

wine_env() {
  export WINEPREFIX=$PREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine's ANSI code page follows the locale: zh_CN.UTF-8 gives 936 (GBK),
  # the code page of the program's texts; en_US.UTF-8 gives 1252.
  export LC_ALL=$LOCALE
  unset WINELOADER WINESERVER_PATH
  if [ "$SIDE" != wow64 ]; then
    # Keeps this prefix free of the 32-bit side. Where 32-bit Wine runs
    # through qemu-i386 (scripts/setup-emulation.sh), wineboot would build
    # that side under emulation for minutes; with a CPU model qemu does not
    # know, every 32-bit start here fails at once, as it does on a machine
    # without 32-bit Wine. Nothing on this side starts a 32-bit program.
    export QEMU_CPU=no-32-bit-programs-on-this-side
    unset QEMU_RESERVED_VA
  else
    unset QEMU_CPU
    # A 32-bit Wine process reserves the whole address space between its
    # 2 GB limit and its stack at start, so that a program never gets an
    # address above 2 GB. qemu-i386 gives its guest 4 GB and keeps a record
    # per page, so that reservation alone cost about a minute of processor
    # time per start (Debian 12's qemu 7.2). A guest space that ends 16 MB
    # above 2 GB holds the emulated stack and leaves almost nothing to
    # reserve: a start takes seconds. The programs see the same 2 GB either
    # way. Ignored where the kernel runs 32-bit programs itself.
    export QEMU_RESERVED_VA=0x81000000
  fi
}

alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

# The X server of the side, when one was started and still runs.
xvfb_pid() {
  local pid
  pid=$(cat "$DIR/xvfb.pid" 2>/dev/null) || return 1
  alive "$pid" && grep -qa Xvfb "/proc/$pid/cmdline" 2>/dev/null && echo "$pid"
}

# Ends every Windows program of the side and its wineserver (also a
# persistent one), at once.
kill_wine() {
  "$WINESERVER" -k >/dev/null 2>&1
  timeout 20 "$WINESERVER" -w >/dev/null 2>&1
  return 0
}

# A wineserver that stays up between the tests, so that each test start does
# not wait for a new server and Wine's own services. Started detached, with
# no terminal or pipe of anyone's: CTest waits for every process that holds a
# test's output. When one already runs, the new one exits at once.
start_wineserver() {
  setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1
  return 0
}

# Makes the prefix ready once: wineboot, fonts, registry. Later calls find
# the stamp and return at once. Serialised by a lock, because the first test
# list at build time and a fixture may both ask for it.
ensure_prefix() {
  if is_system; then ensure_system_prefix; return; fi
  exec 8>"$DIR/prefix.lock"
  flock 8
  local wow64_kernel=$PREFIX/drive_c/windows/syswow64/kernel32.dll
  if [ "$(cat "$PREFIX/.memstatus-stamp" 2>/dev/null)" = "$STAMP_CONTENT" ] &&
     { [ "$SIDE" = win64 ] || [ -f "$wow64_kernel" ]; }; then
    exec 8>&-
    return 0
  fi
  local started=$SECONDS log=$DIR/wineboot.log limit=120
  if [ "$SIDE" = wow64 ]; then
    limit=900
    say "creating the Wine prefix $PREFIX with its 32-bit side (half a minute under emulation)"
  else
    say "creating the Wine prefix $PREFIX (64-bit only)"
  fi
  kill_wine
  rm -rf "$PREFIX"
  mkdir -p "$PREFIX"
  # Output to a file: wineboot leaves a wineserver and Wine's services
  # running for a while, and they would hold a pipe open.
  if ! timeout "$limit" "$WINE" wineboot --init </dev/null >"$log" 2>&1; then
    say "wineboot failed or took longer than $limit s; its output:"; tail -n 20 "$log" >&2
    exec 8>&-; return 1
  fi
  timeout 60 "$WINESERVER" -w
  if [ "$SIDE" = wow64 ] && [ ! -f "$wow64_kernel" ]; then
    say "the prefix has no 32-bit side: 32-bit Wine does not run here (run scripts/setup-emulation.sh, then try again)"
    exec 8>&-; return 1
  fi
  local fonts=$PREFIX/drive_c/windows/Fonts
  mkdir -p "$fonts"
  # Wine's own fonts (Marlett draws the caption buttons) ...
  cp -f /usr/share/wine/fonts/* "$fonts/"
  # ... and a CJK font, also linked behind the usual Chinese face names so
  # that GDI finds it whatever face a program asks for.
  cp -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/"
  local reg=$DIR/setup.reg
  # UTF-16 with its byte-order mark, so that regedit reads 宋体 as written
  # whatever the locale.
  {
    printf '\xff\xfe'
    sed "s/@DESKTOP@/$DESKTOP/; s/\$/\r/" <<'EOF' | iconv -f UTF-8 -t UTF-16LE
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"WenQuanYi Micro Hei & WenQuanYi Micro Hei Mono (TrueType)"="wqy-microhei.ttc"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"SimSun"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"SimHei"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"宋体"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="@DESKTOP@"
EOF
  } >"$reg"
  if ! timeout 60 "$WINE" regedit /S "$(winepath_w "$reg")" </dev/null >>"$log" 2>&1; then
    say "regedit failed"; exec 8>&-; return 1
  fi
  timeout 60 "$WINESERVER" -w
  rm -f "$reg"
  echo "$DESKTOP" >"$PREFIX/.memstatus-desktop"
  echo "$STAMP_CONTENT" >"$PREFIX/.memstatus-stamp"
  say "prefix ready in $((SECONDS - started)) s"
  exec 8>&-
}

# A system's prefix is a copy of win64's (made first, if need be) with the
# system's settings: copying takes seconds where wineboot takes ten or more.
# The registry files are whole at any moment (the wineserver writes each to
# a new file and renames it), so win64's tests may run meanwhile.
ensure_system_prefix() {
  exec 8>"$DIR/prefix.lock"
  flock 8
  # The stamp names the settings too, so that a changed block in the list
  # makes the prefix again.
  local stamp
  stamp="$STAMP_CONTENT $SIDE $(system_lines "$SIDE" | md5sum | cut -c1-12)"
  if [ "$(cat "$PREFIX/.memstatus-stamp" 2>/dev/null)" = "$stamp" ]; then
    exec 8>&-
    return 0
  fi
  "${BASH_SOURCE[0]}" "$STATE" prefix win64 || { exec 8>&-; return 1; }
  local started=$SECONDS log=$DIR/wineboot.log reg=$DIR/setup.reg
  say "making the prefix $PREFIX from win64's"
  kill_wine
  rm -rf "$PREFIX"
  cp -a "$STATE/win64/prefix" "$PREFIX" || { say "copying win64's prefix failed"; exec 8>&-; return 1; }
  rm -f "$PREFIX/.memstatus-stamp"
  if [ -n "$TEMP_FOLDER" ]; then
    # Made inside the prefix: C:\ is its drive_c.
    local unix_temp=${TEMP_FOLDER//\\//}
    [[ $unix_temp == [Cc]:/* ]] || { say "$SIDE: temp must be a folder on C: (C:\\...), not '$TEMP_FOLDER'"; exec 8>&-; return 1; }
    mkdir -p "$PREFIX/drive_c/${unix_temp:3}" || { exec 8>&-; return 1; }
  fi
  # UTF-16 with its byte-order mark, so that regedit reads every character
  # as written whatever the locale (a temp folder's name may be Chinese).
  {
    printf '\xff\xfe'
    {
      echo 'Windows Registry Editor Version 5.00'
      echo
      echo '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]'
      echo "\"Default\"=\"$DESKTOP\""
      if [ -n "$TEMP_FOLDER" ]; then
        local escaped=${TEMP_FOLDER//\\/\\\\}
        echo
        echo '[HKEY_CURRENT_USER\Environment]'
        echo "\"TEMP\"=\"$escaped\""
        echo "\"TMP\"=\"$escaped\""
      fi
      # The block's own registry lines, a blank line before each key.
      system_lines "$SIDE" | awk '/^\[/ { print "" } /^[["]/'
    } | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE
  } >"$reg"
  if ! timeout 60 "$WINE" regedit /S "$(winepath_w "$reg")" </dev/null >"$log" 2>&1; then
    say "regedit failed"; exec 8>&-; return 1
  fi
  timeout 60 "$WINESERVER" -w
  rm -f "$reg"
  echo "$DESKTOP" >"$PREFIX/.memstatus-desktop"
  echo "$stamp" >"$PREFIX/.memstatus-stamp"
  say "prefix of $SIDE ready in $((SECONDS - started)) s"
  exec 8>&-
}

# The size of Wine's virtual desktop for the programs started from now on.
# Explorer reads it when it starts, so the wineserver (and with it every
# program of the side) ends and starts again.
set_desktop() {  # WxH
  local size=$1
  [[ $size =~ ^[0-9]+x[0-9]+$ ]] || { say "desktop size '$size' is not WxH"; return 2; }
  [ "$(cat "$PREFIX/.memstatus-desktop" 2>/dev/null)" = "$size" ] && return 0
  kill_wine
  timeout 60 "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f </dev/null >/dev/null 2>&1 ||
    { say "could not set the desktop size $size"; return 1; }
  kill_wine
  echo "$size" >"$PREFIX/.memstatus-desktop"
  say "desktop size $size"
}

start_xvfb() {
  local old dfile pid i
  old=$(xvfb_pid) && { kill "$old" 2>/dev/null; }
  rm -f "$DIR/xvfb.pid" "$DIR/display"
  dfile=$DIR/display.tmp
  : >"$dfile"
  # Detached and with no pipe of CTest's: the X server outlives this setup
  # test, until the cleanup test ends it.
  setsid Xvfb -displayfd 3 -screen 0 "$XVFB_SCREEN" -nolisten tcp 3>"$dfile" </dev/null >"$DIR/xvfb.log" 2>&1 &
  pid=$!
  for ((i = 0; i < 300; i++)); do
    [ -s "$dfile" ] && break
    alive "$pid" || break
    sleep 0.1
  done
  if [ ! -s "$dfile" ]; then
    say "Xvfb did not start; its output:"; cat "$DIR/xvfb.log" >&2
    kill "$pid" 2>/dev/null
    return 1
  fi
  echo "$pid" >"$DIR/xvfb.pid"
  echo ":$(tr -d '[:space:]' <"$dfile")" >"$DIR/display"
  rm -f "$dfile"
}

stop_xvfb() {
  local pid i
  pid=$(xvfb_pid) || { rm -f "$DIR/xvfb.pid" "$DIR/display"; return 0; }
  kill "$pid" 2>/dev/null
  for ((i = 0; i < 100; i++)); do
    alive "$pid" || break
    sleep 0.1
  done
  alive "$pid" && kill -9 "$pid" 2>/dev/null
  rm -f "$DIR/xvfb.pid" "$DIR/display"
}

# The display of the side's X server, or the caller's own display when the
# side has none running (scripts/run.sh with DISPLAY set; listing tests).
use_display() {
  if xvfb_pid >/dev/null; then
    DISPLAY=$(cat "$DIR/display")
    export DISPLAY
  fi
}

cmd_start() {
  wine_env
  # The prefix first: one being made right now (scripts/test.sh makes them
  # beside the build) is waited for, where ending the prefix's programs
  # first would end its wineboot, and the prefix would be made a second time.
  ensure_prefix || return 1
  # Then the leftovers of an earlier run that could not clean up (killed).
  kill_wine
  stop_xvfb
  start_xvfb || return 1
  export DISPLAY
  DISPLAY=$(cat "$DIR/display")
  set_desktop "$DESKTOP" || return 1
  start_wineserver
  say "$SIDE: X server $DISPLAY, prefix $PREFIX, desktop $(cat "$PREFIX/.memstatus-desktop")"
}

cmd_stop() {
  wine_env
  kill_wine
  stop_xvfb
  rm -f "$DIR/running"
}

# Runs a Windows program as CTest (or a script) asked. Its output goes
# through a file that this script copies out while it runs: a Windows
# program's Wine helpers can outlive it for seconds and would keep a pipe
# open, and CTest waits for the pipe.
cmd_run() {
  [ $# -ge 1 ] || { say "run: no program given"; return 2; }
  side_paths "${MEMSTATUS_WINE_SIDE:-win64}"
  wine_env
  ensure_prefix || return 1
  use_display
  # A test killed at its time limit cannot end the programs it started; its
  # marker is still here, and the next start on the side ends them first.
  local marker=$DIR/running previous
  previous=$(cat "$marker" 2>/dev/null)
  if [ -n "$previous" ] && ! alive "$previous"; then
    say "an earlier program on $SIDE did not end normally (time limit?): ending what it left behind"
    kill_wine
  fi
  # Paths handed to the program in these variables are Unix paths; the
  # program reads them as Windows paths on the Z: drive.
  local var
  for var in MEMSTATUS_EXE MEMSTATUS_TEST_EXE MEMSTATUS_I686_EXE MEMSTATUS_I686_TEST_EXE MEMSTATUS_ARTIFACTS_DIR; do
    if [[ ${!var:-} == /* ]]; then
      export "$var=$(winepath_w "${!var}")"
    fi
  done
  if xvfb_pid >/dev/null; then start_wineserver; fi
  local out
  out=$(mktemp --suffix=.log "$DIR/run.XXXXXX")
  "$WINE" "$@" </dev/null >"$out" 2>&1 &
  local pid=$!
  echo "$pid" >"$marker"
  # Whatever signal ends this script (CTest's time limit, Ctrl-C) ends the
  # program too.
  trap 'kill -9 "$pid" 2>/dev/null; rm -f "$out"; exit 143' TERM INT HUP
  tail -s 0.2 --pid="$pid" -n +1 -f "$out"
  wait "$pid"
  local rc=$?
  # With WINEDEBUG=-all a crash before the program's first flushed line
  # leaves the test with no output at all; the code at least tells a crash
  # from a start that Wine refused.
  if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then
    say "$1 ended with exit code $rc (the low byte of Windows' code) and printed nothing"
  fi
  rm -f "$out"
  [ "$(cat "$marker" 2>/dev/null)" = "$pid" ] && rm -f "$marker"
  return $rc
}

case $COMMAND in
  run) cmd_run "$@" ;;
  start | stop | prefix | env | desktop)
    [ $# -ge 1 ] || { say "$COMMAND: which side (win64, wow64, long or a system)?"; exit 2; }
    side_paths "$1"
    shift
    case $COMMAND in
      start) cmd_start ;;
      stop) cmd_stop ;;
      prefix) wine_env && ensure_prefix ;;
      desktop)
        [ $# -ge 1 ] || { say "desktop: which size (WxH)?"; exit 2; }
        wine_env && ensure_prefix && set_desktop "$1" || exit 1
        # Back up at once, so that the next test need not start it.
        if xvfb_pid >/dev/null; then use_display; start_wineserver; fi
        ;;
      env)
        wine_env
        use_display
        for var in WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES LC_ALL QEMU_CPU DISPLAY; do
          [ -n "${!var:-}" ] && printf 'export %s=%q\n' "$var" "${!var}"
        done
        [ -n "${QEMU_CPU:-}" ] || echo 'unset QEMU_CPU'
        ;;
    esac
    ;;
  *) say "unknown command '$COMMAND'"; exit 2 ;;
esac
