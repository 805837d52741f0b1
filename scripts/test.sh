#!/usr/bin/env bash
# Installs what is missing, builds all three trees and runs every test:
# native unit tests, static checks of the shipped exe, the reproducible-build
# check, the checks of the release zip, and the Windows tests of the x86-64
# twin under Wine. Ends with one line "N passed, M failed" summing
# everything; exits non-zero when M > 0.
#
# Environment (all optional): MEMSTATUS_SKIP_REPRO=1 leaves out the
# reproducible-build check, MEMSTATUS_SKIP_RELEASE=1 the release checks;
# GTEST_FILTER and the suite time limits are described in scripts/suites.sh.
set -uo pipefail
LOG_TAG=test
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$ROOT/scripts/suites.sh"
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

# --- the release ----------------------------------------------------------------
# The zip of this tree packed from the exe just built, then checked; the
# second release (a copy of the tree in a temporary folder, built there
# from scratch) must give the same bytes.
if [ "${MEMSTATUS_SKIP_RELEASE:-0}" != 1 ]; then
  log "release checks (zip, checksums, a second release in another folder)"
  release_dir=$RESULTS/release
  if run_child /usr/bin/python3 "$ROOT/scripts/package_release.py" --root "$ROOT" \
      --exe "$BUILD/i686/memstatus.exe" --out "$release_dir" >"$RESULTS/release_check.log" 2>&1; then
    run_child /usr/bin/python3 "$ROOT/tests/release/release_check.py" --root "$ROOT" --dist "$release_dir" \
      --exe "$BUILD/i686/memstatus.exe" --second-release --junit "$RESULTS/release_check.xml" \
      >>"$RESULTS/release_check.log" 2>&1
    rc=$?
  else
    rc=$?
  fi
  [ $rc -ne 0 ] && cat "$RESULTS/release_check.log" >&2
  grep -E '^release_check: [0-9]+ passed' "$RESULTS/release_check.log" >&2
  record_suite "release checks (zip of the i686 exe)" "$RESULTS/release_check.xml" $rc
fi

# --- Windows tests under Wine --------------------------------------------------
run_windows_passes
cleanup_session

log "screenshots and logs: $RESULTS; took $((SECONDS - start_time)) s"
/usr/bin/python3 "$ROOT/scripts/sum_results.py" "$MANIFEST"
