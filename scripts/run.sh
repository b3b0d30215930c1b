#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Korvalab and opens a lab program on the
# virtual board, with the board's panel beside it to move the inputs and watch the
# outputs: scripts/run.sh [PROGRAM] (default light_meter). Needs a desktop session.
# KORVA_NO_PANEL=1 opens the program alone. Closing the program closes the panel.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-light_meter}
scripts/install-deps.sh
build=${KORVA_BUILD_DIR:-build}
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
exe="$build/labs/$program/$program"
if [ ! -x "$exe" ]; then
  echo "run.sh: no lab program named '$program'; the programs are:" >&2
  ls "$build/labs" | grep -v -e common -e CMakeFiles -e '\.cmake$' -e CTestTestfile >&2
  exit 2
fi
korvasim="$build/sim/korvasim"
if [ "${KORVA_NO_PANEL:-0}" != 1 ]; then
  "$korvasim" panel &
  panel=$!
  trap 'kill "$panel" 2>/dev/null || true' EXIT
fi
"$korvasim" run -- "$exe"
