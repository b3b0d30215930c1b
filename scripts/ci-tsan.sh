#!/usr/bin/env bash
# Builds the tests of the parts that threads share (the driver binding, the bus
# bounds and their services, the capture library) with ThreadSanitizer (clang)
# in a tree of their own and runs them. Every report, in a test or in any
# program a test starts, fails the run, even where the test itself passed: the
# reports go to files, and the run fails when there are any.
#   scripts/ci-tsan.sh        (KORVA_TSAN_DIR: the tree, default build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
build=${KORVA_TSAN_DIR:-build-tsan}
jobs=${KORVA_TSAN_JOBS:-$(nproc)}
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVA_TSAN=ON -DKORVA_BUILD_BENCH=OFF -DKORVA_BUILD_PYTHON=OFF -DKORVA_BUILD_GUI=OFF

# The test programs, and the suites of each that run.
programs=(
  driver/binding/tests/binding_threads_test
  platform/buslock/tests/buslock_test
  driver/tests/driver_traffic_test
  sim/tests/sim_bus_test
  capture/tests/capture_test
  capture/tests/capture_adapter_test
  capture/tests/session_test
)
# (The capture's timing tests judge times, which the run-time stretches: they
# run in the other builds.)
targets=()
for p in "${programs[@]}"; do targets+=("${p##*/}"); done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

reports=$(mktemp -d /tmp/korva-tsan-XXXXXX)
trap 'rm -rf "$reports"' EXIT
# handle_segv=0: a fault ends a program as it would without the run-time (a
# test ends a bus holder with SIGSEGV on purpose); a test that faults fails.
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:handle_segv=0:suppressions=$PWD/.ci/tsan.supp:log_path=$reports/tsan"

# This toolchain's run-time cannot lay out its shadow memory when mappings are
# randomised over more than 28 bits (as some kernels set vm.mmap_rnd_bits): the
# tests then run without address randomisation.
run=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then run=(setarch "$(uname -m)" -R); fi

suites=()
for p in "${programs[@]}"; do
  while IFS= read -r line; do
    [[ $line =~ ^([A-Za-z0-9_/]+)\.$ ]] && suites+=("${BASH_REMATCH[1]}")
  done < <("${run[@]}" "$build/$p" --gtest_list_tests)
done
pattern="^($(IFS='|'; echo "${suites[*]}"))\\."

status=0
"${run[@]}" ctest --test-dir "$build" -j"$jobs" -R "$pattern" --output-on-failure || status=$?

source scripts/sanitizer-reports.sh
mapfile -t found < <(sanitizer_findings "$reports")
sanitizer_fail_on "ci-tsan: ThreadSanitizer reported" status ${found[@]+"${found[@]}"}
exit $status
