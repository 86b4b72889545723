#!/bin/bash
# Installs what is missing, builds, runs every test; then the same tests in an
# AddressSanitizer + UBSan build (with clang, which builds the fuzzers in the
# same tree), and the fuzzers. A stage that fails does not stop the others
# (only one that needs it, as the tests need their build): every stage is
# reported, the failed ones are named, and the script fails at the end.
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

# One stage: its commands run in a subshell of their own with `set -e` on, so
# the first failing command ends the stage, not the script: the later stages
# still run and every stage is reported. Its name goes into `failed` when it
# fails; `stage_ok` says whether it passed. (It is never called as a
# condition: bash would switch `set -e` off for everything inside it.)
failed=()
stage_ok=0
run_stage() { # name, command...
  local name=$1 rc=0
  shift
  echo "== $name"
  set +e
  (
    set -e
    "$@"
  )
  rc=$?
  set -e
  stage_ok=1
  if [ "$rc" -ne 0 ]; then
    echo "== $name: FAILED (exit $rc)"
    failed+=("$name")
    stage_ok=0
  fi
}

# A stage that cannot run, as the one it needs failed.
not_run() { # name, why
  echo "== $1: not run ($2)"
  failed+=("$1 (not run)")
}

run_tests() { # build tree, env assignments...
  local dir=$1
  shift
  rm -f "$dir/ctest.log"
  env "$@" ctest --test-dir "$dir" --output-on-failure -j"$jobs" | tee "$dir/ctest.log"
}

sanitizer_env=(
  # clang 14's leak checker crashes while it walks the thread-local blocks of
  # libraries loaded at run time (the system's user-database modules among
  # them); without its hook on those blocks it still finds every leak, as the
  # blocks themselves are ordinary heap that it follows.
  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1
)

one_round() {
  local ran=()
  run_stage "build (warnings as errors)" vt_build build $VT_BUILD_ARGS
  if [ "$stage_ok" = 1 ]; then
    run_stage "tests" run_tests build
    ran+=(build)
  else
    not_run "tests" "the build failed"
  fi
  run_stage "sanitizer build" vt_build build-asan $(vt_asan_args)
  if [ "$stage_ok" = 1 ]; then
    run_stage "sanitizer tests" run_tests build-asan "${sanitizer_env[@]}"
    ran+=(build-asan)
    if [ -x "$VT_ROOT/tests/fuzz/run-fuzz.sh" ]; then
      run_stage "fuzz" env VT_FUZZ_BUILD="$VT_ROOT/build-asan" "$VT_ROOT/tests/fuzz/run-fuzz.sh"
    fi
  else
    not_run "sanitizer tests" "the sanitizer build failed"
    [ -x "$VT_ROOT/tests/fuzz/run-fuzz.sh" ] && not_run "fuzz" "the sanitizer build failed"
  fi

  # One closing line over the test runs of this round. Test functions that
  # skipped (a missing tool, a timing check the machine stalled past its
  # margin) are named with their reason and counted. A stage that failed
  # without a count of failed tests (a build, the fuzzers, a test run that
  # did not finish) counts as one failure, so that the line is never green
  # while something is red.
  local passed=0 failures=0 skipped=0 dir log n out_of stage
  for dir in "${ran[@]}"; do
    log=$dir/ctest.log
    n=$(grep -o '[0-9]* tests* failed out of [0-9]*' "$log" 2>/dev/null | tail -n 1 || true)
    if [ -n "$n" ]; then
      out_of=${n##* }
      n=${n%% *}
      passed=$((passed + out_of - n))
      failures=$((failures + n))
    fi
    log=$dir/Testing/Temporary/LastTest.log
    [ -f "$log" ] || continue
    grep -h '^SKIP   :' "$log" || true
    n=$(awk '/^Totals: /{for(i=2;i<NF;i++) if($(i+1) ~ /^skipped/) s+=$i} END{print s+0}' "$log")
    skipped=$((skipped + n))
  done
  for stage in "${failed[@]}"; do
    case "$stage" in
      tests|"sanitizer tests")
        dir=build
        [ "$stage" = "tests" ] || dir=build-asan
        grep -q '[0-9]* tests* failed out of' "$dir/ctest.log" 2>/dev/null || failures=$((failures + 1)) ;;
      *) failures=$((failures + 1)) ;;
    esac
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "== failed: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')"
  fi
  echo "all: $passed passed, $failures failed, $skipped skipped"
}

red=0
for round in $(seq "$rounds"); do
  start=$SECONDS
  failed=()
  one_round
  if [ ${#failed[@]} -gt 0 ]; then
    red=1
    [ "$rounds" -gt 1 ] && echo "== round $round of $rounds red in $((SECONDS - start)) s"
  elif [ "$rounds" -gt 1 ]; then
    echo "== round $round of $rounds green in $((SECONDS - start)) s"
  fi
done
exit "$red"
