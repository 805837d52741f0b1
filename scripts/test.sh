#!/usr/bin/env bash
# Installs what is missing, builds the three trees through CMake's presets and
# runs every test with CTest: the native unit tests, the static checks of the
# shipped exe, the reproducible-build check, and the Windows tests of the
# x86-64 twin and of the shipped 32-bit exe under Wine (docs/testing.md).
#
# The last line is "N passed, M failed, K skipped", CTest's own count: each
# GoogleTest case is one test, and so is each static check and each setup or
# cleanup step of the Wine fixtures. A skipped case is one that cannot hold
# on the system it ran under; CTest's log says why. A case that skips
# although tests/wine/expected-skips.txt does not expect it there counts as
# failed, with a line that names it: the suite sets each Wine side up
# itself, so a skip there means a wrong guard, not another system. Exits
# non-zero when anything failed. A failed
# case's GoogleTest output (file, line, expected and actual) is shown where
# it fails; CTest's JUnit report goes to build/test-results/ctest.xml.
#
# Arguments go to ctest, e.g. `bash scripts/test.sh -L system` or
# `-E 'reproducible|release'` (which leaves out the second clean build of the
# exe: the release check makes it, and the reproducible-build check compares
# its exe).
set -uo pipefail
LOG_TAG="test"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_time=$SECONDS

no_tests() { log "$1"; echo "0 passed, 1 failed, 0 skipped"; exit 1; }

bash "$ROOT/scripts/setup.sh" || no_tests "package setup failed"
take_build_lock
install_cleanup_trap
# CTest's cleanup fixtures end Wine and the X servers; when ctest itself is
# killed they cannot run, so this does.
at_exit stop_all_sides
PREFIX_PID=
stop_prefix_job() { [ -z "$PREFIX_PID" ] || kill -TERM -- "-$PREFIX_PID" 2>/dev/null; return 0; }
at_exit stop_prefix_job

# The prefixes need no display: they are made while the trees build, so that
# the tests do not wait for them. Each system's is a copy of win64's with its
# settings (long's with none), which its start fixture would otherwise make
# while the tests run; they come first. The one with the 32-bit side comes
# last: it is the slowest, built under emulation, and only the two cases of
# the shipped exe need it, so the tests start as soon as the trees are built
# and it is finished beside them. (Each fixture makes its prefix too, when it
# is missing; it waits for this job, whose lock it shares.)
adopt_old_prefix
mapfile -t sides < <(system_names; echo long; echo wow64)
setsid bash -c 'for side in "${@:3}"; do "$1" "$2" prefix "$side" || exit 1; done' \
  prefixes "$WINE_SH" "$WINE_STATE" "${sides[@]}" >"$BUILD/prefixes.log" 2>&1 &
PREFIX_PID=$!
for tree in native i686 x86_64; do
  build_tree "$tree" || no_tests "the build of $tree failed"
done
if kill -0 "$PREFIX_PID" 2>/dev/null; then
  log "the Wine prefixes are still being made beside the tests ($BUILD/prefixes.log)"
fi

RESULTS=$BUILD/test-results
rm -rf "$RESULTS"
mkdir -p "$RESULTS"
log "running ctest (three at a time; tests that share a desktop one after the other)"
run_ctest "$RESULTS/ctest.log" --output-junit "$RESULTS/ctest.xml" "$@"
# A run that needed no 32-bit side (ctest -R ...) does not wait for it: the
# job is stopped on the way out, and the next run that needs it makes it.
if ! kill -0 "$PREFIX_PID" 2>/dev/null; then
  wait "$PREFIX_PID" || log "making the Wine prefixes failed: $BUILD/prefixes.log (their fixtures tried again)"
  PREFIX_PID=
fi
print_skip_reasons
print_unexpected_skips
log "ctest output: $RESULTS/ctest.log; took $((SECONDS - start_time)) s"
echo "$CTEST_PASSED passed, $CTEST_FAILED failed, $CTEST_SKIPPED skipped"
[ "$CTEST_FAILED" -eq 0 ]
