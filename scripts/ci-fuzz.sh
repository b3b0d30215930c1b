#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in a tree of their
# own and runs each for a bounded time, starting from its seed corpus in
# fuzz/corpus/<target>/. A crash, a sanitizer report or a broken invariant fails
# the run; the input that found it is printed, to be added to the target's corpus
# and to the owning layer's regression tests.
#   scripts/ci-fuzz.sh [TARGET...]   (default: every target)
#   KORVA_FUZZ_SECONDS  time per target (default 30)
#   KORVA_FUZZ_DIR      the tree (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
build=${KORVA_FUZZ_DIR:-build-fuzz}
seconds=${KORVA_FUZZ_SECONDS:-30}
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVA_FUZZ=ON -DKORVA_BUILD_TESTS=OFF -DKORVA_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target korva_fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
fi

work=$(mktemp -d /tmp/korva-fuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/found"
  echo "ci-fuzz: $target for ${seconds}s"
  # New inputs go to a scratch corpus; the seeds in the tree are only read.
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$target/found/" \
      "$work/$target/corpus" "fuzz/corpus/$target" >"$work/$target/log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$work/$target/log" >&2
    for input in "$work/$target/found"/*; do
      [ -e "$input" ] || continue
      echo "ci-fuzz: $target: input $(basename "$input") (base64): $(base64 -w0 "$input")" >&2
    done
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$work/$target/log" | sed "s/^/  /"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "ci-fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
