#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds what running Korvalab needs and opens a lab
# program on the virtual board, with the board's panel beside it to move the inputs and
# watch the outputs: scripts/run.sh [PROGRAM] (default light_meter). Needs a desktop
# session. KORVA_NO_PANEL=1 opens the program alone. Closing the program closes the panel.
# It builds in build-run/ (KORVA_RUN_DIR), without the tests, benchmarks, fuzz targets or
# the Python module, and only the program asked for: scripts/test.sh keeps build/.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-light_meter}
if [ ! -f "labs/$program/main.cpp" ]; then
  echo "run.sh: no lab program named '$program'; the programs are:" >&2
  for d in labs/*/main.cpp; do d=${d%/main.cpp}; echo "  ${d#labs/}"; done >&2
  exit 64
fi
scripts/install-deps.sh
build=${KORVA_RUN_DIR:-build-run}
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVA_BUILD_TESTS=OFF -DKORVA_BUILD_BENCH=OFF -DKORVA_BUILD_PYTHON=OFF -DKORVA_FUZZ=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target korva_runtime "$program"
korvasim="$build/sim/korvasim"
if [ "${KORVA_NO_PANEL:-0}" != 1 ]; then
  "$korvasim" panel &
  panel=$!
  trap 'kill "$panel" 2>/dev/null || true' EXIT
fi
"$korvasim" run -- "$build/labs/$program/$program"
