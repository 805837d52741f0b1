#!/usr/bin/env bash
# Installs what is missing, builds all three trees and runs every test:
# native unit tests, static checks of the shipped exe, the reproducible-build
# check, and the Windows tests of the x86-64 twin under Wine. Ends with one
# line "N passed, M failed" summing everything; exits non-zero when M > 0.
#
# Environment (all optional):
#   MEMSTATUS_SUITE_TIMEOUT   seconds one Wine test exe may run (default 600)
#   MEMSTATUS_I686_SUITE_TIMEOUT  the same for the pass that runs the 32-bit
#                             exe under emulation (default 420)
#   MEMSTATUS_SKIP_REPRO=1    leave out the reproducible-build check
#   GTEST_FILTER              passed on to every gtest exe, as gtest reads it
set -uo pipefail
LOG_TAG=test
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_time=$SECONDS

if ! bash "$ROOT/scripts/setup.sh"; then
  log "package setup failed"
  echo "0 passed, 1 failed"
  exit 1
fi
take_build_lock
install_cleanup_trap

RESULTS=$BUILD/test-results
rm -rf "$RESULTS"
mkdir -p "$RESULTS/artifacts"
MANIFEST=$RESULTS/manifest.tsv
: >"$MANIFEST"
record_check() { printf 'check\t%s\t-\t%s\n' "$1" "$2" >>"$MANIFEST"; }
record_suite() { printf 'suite\t%s\t%s\t%s\n' "$1" "$2" "$3" >>"$MANIFEST"; }

# --- build --------------------------------------------------------------------
build_step() {  # build_step NAME configure_fn [targets...]
  local name=$1 configure=$2
  shift 2
  $configure && build_tree "$name" "$@"
  local rc=$?
  record_check "build $name" $rc
  return $rc
}
build_step native configure_native
build_step x86_64 configure_x86_64
build_step i686 configure_i686 memstatus memstatus_test

# --- native unit tests --------------------------------------------------------
run_native() {
  local exe=$BUILD/native/memstatus_native_tests xml=$RESULTS/native.xml rc=127
  log "running native tests"
  if [ -x "$exe" ]; then
    run_child env -C "$BUILD/native" timeout -k 5 300 "$exe" --gtest_output="xml:$xml" >"$RESULTS/native.log" 2>&1
    rc=$?
  fi
  show_suite_output native "$RESULTS/native.log" $rc
  record_suite native "$xml" $rc
}

# Prints a suite's output when it failed, else its last gtest line.
show_suite_output() {  # NAME LOG RC
  if [ "$3" -ne 0 ]; then
    log "$1 failed (exit code $3), output:"
    tail -n 150 "$2" 2>/dev/null >&2
  else
    grep -E '^\[  PASSED  \]|^\[==========\] .* ran' "$2" 2>/dev/null | tail -n 1 | sed "s/^/$1: /" >&2
  fi
}

run_native

# --- static checks of the shipped exe ----------------------------------------
log "static checks of build/i686/memstatus.exe"
/usr/bin/python3 "$ROOT/tests/static/pe_check.py" "$BUILD/i686/memstatus.exe" \
  --junit "$RESULTS/pe_check.xml" >"$RESULTS/pe_check.log" 2>&1
rc=$?
[ $rc -ne 0 ] && cat "$RESULTS/pe_check.log" >&2
grep -E '^pe_check: (size|[0-9]+ passed)' "$RESULTS/pe_check.log" >&2
record_suite "static pe_check (i686 memstatus.exe)" "$RESULTS/pe_check.xml" $rc

if [ "${MEMSTATUS_SKIP_REPRO:-0}" != 1 ]; then
  log "reproducible build check (second clean i686 build)"
  run_child bash "$ROOT/tests/static/repro_check.sh" "$BUILD/i686/memstatus.exe" >&2
  record_check "reproducible i686 build" $?
fi

# --- Windows tests under Wine --------------------------------------------------
SUITE_TIMEOUT=${MEMSTATUS_SUITE_TIMEOUT:-600}
SECOND_DESKTOP_PATTERN='*Desktop1023x768*'
# Tests of the shipped 32-bit exe: slow under emulation, so a pass of their own.
I686_PATTERN='*I686*'
I686_SUITE_TIMEOUT=${MEMSTATUS_I686_SUITE_TIMEOUT:-420}

# run_wine_suite NAME EXE FILTER XML DESKTOP [TIMEOUT]
run_wine_suite() {
  local name=$1 exe=$2 filter=$3 xml=$4 desktop=$5 limit=${6:-$SUITE_TIMEOUT} rc=127
  local logf=$RESULTS/$(basename "$xml" .xml).log
  if [ -f "$exe" ]; then
    log "running $name under Wine (desktop $desktop)"
    run_child env -C "$(dirname "$exe")" \
      MEMSTATUS_DESKTOP_SIZE="$desktop" MEMSTATUS_ARTIFACTS_DIR="$(winepath_w "$RESULTS/artifacts")" \
      timeout -k 10 "$limit" "$WINE" "$exe" --gtest_filter="$filter" \
      --gtest_output="xml:$(winepath_w "$xml")" >"$logf" 2>&1
    rc=$?
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
      log "$name hung and was killed after ${limit}s"
      kill_wine  # whatever it started dies with the wineserver
    fi
  else
    log "$name: $exe was not built"
  fi
  show_suite_output "$name" "$logf" $rc
  record_suite "$name" "$xml" $rc
}

# Whether an exe has tests matching a gtest filter.
has_tests() {  # EXE FILTER
  [ -f "$1" ] || return 1
  (cd "$(dirname "$1")" && timeout 60 "$WINE" "$1" --gtest_list_tests --gtest_filter="$2" 2>/dev/null) |
    grep -q '^  '
}

# The first pass leaves out the second-desktop and the 32-bit exe tests (and
# keeps GTEST_FILTER).
first_filter=${GTEST_FILTER:-*}
case $first_filter in
  *-*) first_filter+=":$SECOND_DESKTOP_PATTERN:$I686_PATTERN" ;;
  *) first_filter+="-$SECOND_DESKTOP_PATTERN:$I686_PATTERN" ;;
esac

WINDOWS_SUITES=(memstatus_win_tests memstatus_system_tests)
if start_wine_session 1024x768; then
  for s in "${WINDOWS_SUITES[@]}"; do
    run_wine_suite "$s" "$BUILD/x86_64/$s.exe" "$first_filter" "$RESULTS/$s.xml" 1024x768
  done
  # Second pass: the tests that need a 1023x768 desktop.
  second=()
  for s in "${WINDOWS_SUITES[@]}"; do
    has_tests "$BUILD/x86_64/$s.exe" "$SECOND_DESKTOP_PATTERN" && second+=("$s")
  done
  if ((${#second[@]})); then
    if set_desktop_size 1023x768; then
      for s in "${second[@]}"; do
        run_wine_suite "$s (1023x768)" "$BUILD/x86_64/$s.exe" "$SECOND_DESKTOP_PATTERN" "$RESULTS/$s.1023x768.xml" 1023x768
      done
    else
      record_check "switch the Wine desktop to 1023x768" 1
    fi
  fi
  # Third pass: the shipped 32-bit exe itself under emulation (about a minute
  # to its first window), back on the 1024x768 desktop.
  if set_desktop_size 1024x768; then
    MEMSTATUS_I686_EXE=$(winepath_w "$BUILD/i686/memstatus.exe") \
      MEMSTATUS_I686_TEST_EXE=$(winepath_w "$BUILD/i686/memstatus_test.exe") \
      run_wine_suite "memstatus_system_tests (i686 exe)" "$BUILD/x86_64/memstatus_system_tests.exe" \
      "$I686_PATTERN" "$RESULTS/memstatus_system_tests.i686.xml" 1024x768 "$I686_SUITE_TIMEOUT"
  else
    record_check "switch the Wine desktop to 1024x768" 1
  fi
  stop_wine
else
  log "could not start Xvfb/Wine"
  record_check "start Xvfb and Wine" 1
  for s in "${WINDOWS_SUITES[@]}"; do record_suite "$s" "$RESULTS/$s.xml" 127; done
fi
cleanup_session

log "screenshots and logs: $RESULTS; took $((SECONDS - start_time)) s"
/usr/bin/python3 "$ROOT/scripts/sum_results.py" "$MANIFEST"
