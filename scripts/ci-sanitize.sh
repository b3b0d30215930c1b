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

found=("$reports"/*)
if [ -e "${found[0]}" ]; then
  echo "ci-sanitize: the sanitizers reported ${#found[@]} finding(s):" >&2
  for f in "${found[@]}"; do
    echo "---- $(basename "$f")" >&2
    cat "$f" >&2
  done
  status=1
fi
exit $status
