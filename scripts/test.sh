#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Korvalab and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
build=${KORVA_BUILD_DIR:-build}
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
# The suite leaves nothing behind: no file in the temporary folder, no process.
scripts/leaves-nothing.sh ctest --test-dir "$build" -j"$(nproc)" --output-on-failure
