#!/usr/bin/env bash
# Builds Korvalab with AddressSanitizer and UndefinedBehaviorSanitizer in a tree of
# its own and runs the whole test suite there. Every report of either, in a test or
# in any program a test starts, fails the run, even where the test itself passed:
# the reports go to files, and the run fails when there are any.
#   scripts/ci-sanitize.sh        (KORVA_SANITIZE_DIR: the tree, default build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
build=${KORVA_SANITIZE_DIR:-build-sanitize}
jobs=$(nproc)
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVA_SANITIZE=ON -DKORVA_BUILD_BENCH=OFF
cmake --build "$build" -j"$jobs"

reports=$(mktemp -d /tmp/korva-sanitize-XXXXXX)
trap 'rm -rf "$reports"' EXIT
# fast_unwind_on_malloc=0: a leak's whole stack, through libraries built without
# frame pointers (Qt, libdbus), so that a report can be read and a suppression in
# .ci/lsan.supp matches the function it names rather than whatever frame the fast
# unwinder happens to land on.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"

status=0
ctest --test-dir "$build" -j"$jobs" --output-on-failure || status=$?

# The report files the sanitizers wrote (a crashed tracer's are moved aside).
source scripts/sanitizer-reports.sh
findings() { sanitizer_findings "$reports"; }
# LeakSanitizer's own tracer, which stops the threads to look for leaks at exit,
# now and then crashes on a loaded machine ("Tracer caught signal 11", about once
# in 40 rounds of the smoke runs): that says nothing about our code. When every
# finding is such a crash, the tests that failed run once more, on their own.
lsan_crash_only() {
  local f
  for f in "$@"; do
    grep -q "Tracer caught signal" "$f" || return 1
    ! grep -qE "ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:" "$f" || return 1
  done
}
mapfile -t found < <(findings)
if [ ${#found[@]} -gt 0 ] && lsan_crash_only "${found[@]}"; then
  echo "ci-sanitize: LeakSanitizer's tracer crashed in ${#found[@]} program(s); the failed tests run again:" >&2
  cat "${found[@]}" >&2
  mkdir "$reports/crashed"
  mv "${found[@]}" "$reports/crashed/"
  status=0
  ctest --test-dir "$build" --rerun-failed --output-on-failure || status=$?
  mapfile -t found < <(findings)
fi

sanitizer_fail_on "ci-sanitize: the sanitizers reported" status ${found[@]+"${found[@]}"}
exit $status
