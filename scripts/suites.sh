# Running the test suites and recording their results; shared by
# scripts/test.sh and scripts/stress-tests.sh (source it after lib.sh, do not
# run it). Every result goes to the manifest $MANIFEST, one line per suite or
# check, which scripts/sum_results.py adds up; logs, XML and screenshots go
# to $RESULTS.
#
# Environment (all optional):
#   MEMSTATUS_SUITE_TIMEOUT       seconds one Wine test exe may run (default 600)
#   MEMSTATUS_I686_SUITE_TIMEOUT  the same for the pass that runs the 32-bit
#                                 exe under emulation (default 1500: each of
#                                 its tests starts its own program, one after
#                                 the other, one to five minutes each)
#   GTEST_FILTER                  passed on to every gtest exe, as gtest reads it

record_check() { printf 'check\t%s\t-\t%s\n' "$1" "$2" >>"$MANIFEST"; }
record_suite() { printf 'suite\t%s\t%s\t%s\n' "$1" "$2" "$3" >>"$MANIFEST"; }

# When a suite failed: its gtest failure messages (file:line, expected and
# actual), or the end of its output when it has none (a crash or a hang);
# else its last gtest line.
show_suite_output() {  # NAME LOG RC
  if [ "$3" -ne 0 ]; then
    log "$1 failed (exit code $3); full output: $2"
    if [ ! -s "$2" ]; then
      echo "  (it printed nothing)" >&2
    elif grep -qE ': Failure\r?$|^\[  FAILED  \]' "$2"; then
      tr -d '\r' <"$2" | awk '/: Failure$/ { show = 1 } /^\[  FAILED  \]/ { print; show = 0; next } show' | head -n 300 >&2
    else
      tail -n 80 "$2" >&2
    fi
  else
    grep -E '^\[  PASSED  \]|^\[==========\] .* ran' "$2" 2>/dev/null | tail -n 1 | sed "s/^/$1: /" >&2
  fi
}


SUITE_TIMEOUT=${MEMSTATUS_SUITE_TIMEOUT:-600}
SECOND_DESKTOP_PATTERN='*Desktop1023x768*'
# Tests of the shipped 32-bit exe: slow under emulation, so a pass of their own.
I686_PATTERN='*I686*'
I686_SUITE_TIMEOUT=${MEMSTATUS_I686_SUITE_TIMEOUT:-1500}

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

WINDOWS_SUITES=(memstatus_win_tests memstatus_system_tests)

# The Windows tests in three passes: the x86-64 twin's suites on a 1024x768
# desktop, then the tests that need a 1023x768 desktop, then the shipped
# 32-bit exe under emulation. Starts and ends its own X server and Wine.
run_windows_passes() {
  local s second=()
  # The first pass leaves out the second-desktop and the 32-bit exe tests
  # (and keeps GTEST_FILTER).
  local first_filter=${GTEST_FILTER:-*}
  case $first_filter in
    *-*) first_filter+=":$SECOND_DESKTOP_PATTERN:$I686_PATTERN" ;;
    *) first_filter+="-$SECOND_DESKTOP_PATTERN:$I686_PATTERN" ;;
  esac
  if start_wine_session 1024x768; then
    for s in "${WINDOWS_SUITES[@]}"; do
      run_wine_suite "$s" "$BUILD/x86_64/$s.exe" "$first_filter" "$RESULTS/$s.xml" 1024x768
    done
    # Second pass: the tests that need a 1023x768 desktop.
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
}
