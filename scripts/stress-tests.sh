#!/usr/bin/env bash
# Runs the Windows tests N times (default 10) while every core is kept busy
# by an endless shell loop, the way a shared machine is at its worst, and
# reports how often each test failed. For anyone who changes a test or the
# harness: a test that waits for a fixed time instead of for the state it
# needs shows up here. CI does not run it.
#
#   bash scripts/stress-tests.sh [N] [ctest arguments...]
#
# Each run is one ctest run of the groups inprocess, system, desktop1023,
# i686 and systems (with their Wine fixtures); further arguments narrow it, e.g.
# `-R Soak`. Run K's output goes to build/stress-results/run-K.log. The last
# line is "N passed, M failed, K skipped", summed over all runs; the exit code is 1 when
# any test failed. Skipped cases (those that cannot hold on a system) are
# counted apart; a skip that tests/wine/expected-skips.txt does not expect
# counts as a failure, as in scripts/test.sh.
set -uo pipefail
LOG_TAG=stress
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

runs=${1:-10}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/stress-tests.sh [N] [ctest arguments...]   (N runs, default 10)" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))

install_and_lock || exit 1
at_exit stop_all_sides
adopt_old_prefix
{ build_tree i686 && build_tree x86_64; } || exit 1

STRESS=$BUILD/stress-results
rm -rf "$STRESS"
mkdir -p "$STRESS"
start_busy_loops
log "$runs runs of the Windows tests with $(nproc) busy loops"
start_time=$SECONDS
total_passed=0
total_failed=0
total_skipped=0
declare -A failures=()  # test name -> "runs it failed in"
for ((run = 1; run <= runs; run++)); do
  log "run $run of $runs"
  logf=$STRESS/run-$run.log
  run_ctest "$logf" -L '^(inprocess|system|desktop1023|i686|systems)$' "$@" >/dev/null
  total_passed=$((total_passed + CTEST_PASSED))
  total_failed=$((total_failed + CTEST_FAILED))
  total_skipped=$((total_skipped + CTEST_SKIPPED))
  # CTest lists what failed at the end: "  12 - system.Suite.Case (Failed)".
  while read -r name; do
    failures[$name]+=" $run"
  done < <(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \(.*\) ([^)]*)$/\1/p' "$logf")
  for name in "${UNEXPECTED_SKIPS[@]}"; do
    failures["$name (skipped unexpectedly)"]+=" $run"
  done
  print_unexpected_skips >>"$logf"
  log "run $run: $CTEST_PASSED passed, $CTEST_FAILED failed, $CTEST_SKIPPED skipped"
done
stop_busy_loops
log "took $((SECONDS - start_time)) s"

echo "---- $runs runs ----"
if ((${#failures[@]} == 0)); then
  echo "no test failed in any run"
else
  for name in "${!failures[@]}"; do
    read -ra in_runs <<<"${failures[$name]}"
    echo "${#in_runs[@]} $name: failed in ${#in_runs[@]} of $runs runs (runs ${in_runs[*]})"
  done | sort -rn | cut -d' ' -f2-
  echo "their output: $STRESS/run-K.log"
fi
echo "$total_passed passed, $total_failed failed, $total_skipped skipped"
[ "$total_failed" -eq 0 ]
