#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds what running Korvalab needs and opens a lab
# program on the virtual board, with the board's panel beside it to move the inputs and
# watch the outputs: scripts/run.sh [PROGRAM [OPTION...]] (default light_meter): any of
# the thirteen or the recorder, whose options follow its name (scripts/run.sh recorder
# --inputs v,light). scripts/run.sh --list names them. Needs a desktop session.
# KORVA_NO_PANEL=1 opens the program alone. Closing the program closes the panel.
# It builds in build-run/ (KORVA_RUN_DIR), without the tests, benchmarks, fuzz targets or
# the Python module, and only the program asked for: scripts/test.sh keeps build/.
# The program opens through the build's launcher, build-run/tools/korvalab, with the
# build's own board control: nothing is registered.
set -euo pipefail
cd "$(dirname "$0")/.."
# The programs the launcher opens, from the one list the build takes them from.
programs=$(sed -n 's/^ *"\([a-z_0-9]*\)|.*/\1/p' cmake/KorvaLabPrograms.cmake)
if [ "${1:-}" = --list ]; then
  echo "$programs"
  exit 0
fi
program=${1:-light_meter}
if ! grep -qxF -- "$program" <<<"$programs"; then
  echo "run.sh: no lab program named '$program'; the programs are:" >&2
  sed 's/^/  /' <<<"$programs" >&2
  exit 64
fi
shift $(($# > 0 ? 1 : 0))
scripts/install-deps.sh
build=${KORVA_RUN_DIR:-build-run}
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVA_BUILD_TESTS=OFF -DKORVA_BUILD_BENCH=OFF -DKORVA_BUILD_PYTHON=OFF -DKORVA_FUZZ=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target korva_runtime "$program"
panel=()
[ "${KORVA_NO_PANEL:-0}" = 1 ] && panel=(--no-panel)
exec "$build/tools/korvalab" --virtual "${panel[@]}" "$program" "$@"
