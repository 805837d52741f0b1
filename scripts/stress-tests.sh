#!/usr/bin/env bash
# Runs the Windows suites N times (default 10) while every core is kept busy
# by an endless shell loop, the way a shared machine is at its worst, and
# reports how often each test failed. For anyone who changes a test or the
# harness: a test that waits for a fixed time instead of for the state it
# needs shows up here. CI does not run it.
#
#   bash scripts/stress-tests.sh [N]
#
# Each run is the three Windows passes of scripts/test.sh (the x86-64 twin's
# suites, the 1023x768 desktop tests, the shipped 32-bit exe under
# emulation); GTEST_FILTER narrows them as there. Results of run K go to
# build/stress-results/run-K. The last line is "N passed, M failed", summed
# over all runs; the exit code is 1 when any test failed.
set -uo pipefail
LOG_TAG=stress
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$ROOT/scripts/suites.sh"

runs=${1:-10}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/stress-tests.sh [N]   (N runs, default 10)" >&2
  exit 2
fi

install_and_lock || exit 1
{ configure_x86_64 && build_tree x86_64 && configure_i686 && build_tree i686 memstatus memstatus_test; } || exit 1

STRESS=$BUILD/stress-results
rm -rf "$STRESS"
start_busy_loops
log "$runs runs of the Windows suites with $(nproc) busy loops"
start_time=$SECONDS
for ((run = 1; run <= runs; run++)); do
  RESULTS=$STRESS/run-$run
  mkdir -p "$RESULTS/artifacts"
  MANIFEST=$RESULTS/manifest.tsv
  : >"$MANIFEST"
  log "run $run of $runs"
  run_windows_passes
  /usr/bin/python3 "$ROOT/scripts/sum_results.py" "$MANIFEST" | tail -n 1 | sed "s/^/stress: run $run: /" >&2
done
stop_busy_loops
log "took $((SECONDS - start_time)) s"
/usr/bin/python3 "$ROOT/scripts/sum_results.py" --runs "$STRESS"/run-*/manifest.tsv
