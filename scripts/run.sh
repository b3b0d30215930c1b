#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Korvalab and opens a lab program on the
# virtual board: scripts/run.sh [PROGRAM] (default light_meter). Needs a desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-light_meter}
scripts/install-deps.sh
build=${KORVA_BUILD_DIR:-build}
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
exe="$build/labs/$program/$program"
if [ ! -x "$exe" ]; then
  echo "run.sh: no lab program named '$program'; the programs are:" >&2
  ls "$build/labs" | grep -v common >&2
  exit 2
fi
exec "$build/sim/korvasim" run -- "$exe"
