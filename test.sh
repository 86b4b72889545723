#!/bin/bash
# Installs what is missing, builds, runs every test; then the same tests in an
# AddressSanitizer + UBSan build (with clang, which builds the fuzzers in the
# same tree), and the fuzzers.
#   ./test.sh --under-load   the same three times in a row while eight
#                            `yes >/dev/null` processes per core keep the
#                            machine busy (stopped at the end): the check that
#                            the suite holds on a busy machine. Each round's
#                            time is shown.
set -euo pipefail
VT_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$VT_ROOT/scripts-common.sh"
rounds=1
case "${1:-}" in
  "") ;;
  --under-load) rounds=3 ;;
  *) echo "usage: ./test.sh [--under-load]" >&2; exit 2 ;;
esac
vt_install --tests
cd "$VT_ROOT"
jobs=$(nproc)

if [ "$rounds" -gt 1 ]; then
  hogs=()
  trap 'kill "${hogs[@]}" 2>/dev/null || true' EXIT
  for _ in $(seq $((8 * jobs))); do
    yes >/dev/null &
    hogs+=($!)
  done
  echo "== under load: $((8 * jobs)) busy processes beside every step"
fi

one_round() {
  echo "== build (warnings as errors)"
  vt_build build $VT_BUILD_ARGS
  echo "== tests"
  ctest --test-dir build --output-on-failure -j"$jobs" | tee build/ctest.log

  echo "== sanitizer build"
  vt_build build-asan $(vt_asan_args)
  echo "== sanitizer tests"
  # clang 14's leak checker crashes while it walks the thread-local blocks of
  # libraries loaded at run time (the system's user-database modules among
  # them); without its hook on those blocks it still finds every leak, as the
  # blocks themselves are ordinary heap that it follows.
  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" | tee build-asan/ctest.log

  if [ -x "$VT_ROOT/tests/fuzz/run-fuzz.sh" ]; then
    echo "== fuzz"
    VT_FUZZ_BUILD="$VT_ROOT/build-asan" "$VT_ROOT/tests/fuzz/run-fuzz.sh"
  fi

  # One closing line over both runs (each run already stopped the script on a
  # failure). Test functions that skipped (a missing tool, a timing check the
  # machine stalled past its margin) are named with their reason and counted.
  local total=0 skipped=0 log n
  for log in build/ctest.log build-asan/ctest.log; do
    n=$(grep -o 'tests failed out of [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    total=$((total + n))
  done
  for log in build/Testing/Temporary/LastTest.log build-asan/Testing/Temporary/LastTest.log; do
    [ -f "$log" ] || continue
    grep -h '^SKIP   :' "$log" || true
    n=$(awk '/^Totals: /{for(i=2;i<NF;i++) if($(i+1) ~ /^skipped/) s+=$i} END{print s+0}' "$log")
    skipped=$((skipped + n))
  done
  echo "all: $total passed, 0 failed, $skipped skipped"
}

for round in $(seq "$rounds"); do
  start=$SECONDS
  one_round
  if [ "$rounds" -gt 1 ]; then
    echo "== round $round of $rounds green in $((SECONDS - start)) s"
  fi
done
