#!/usr/bin/env bash
# smoke_failure.sh PREFIX OUTDIR: a smoke run that fails leaves nothing behind.
# Runs smoke.sh on light_meter (korvalab, korvasim and the lab program) with a
# close box that does not close but stops the program instead, as a hung program
# or a debugger holds it (so it does not end when its display goes away), under
# scripts/leaves-nothing.sh, and checks that the run failed as it should and that
# it left no process and nothing in its temporary folder.
set -uo pipefail
prefix=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korva-smoke-failure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
bad() { echo "smoke_failure: $*" >&2; failures=$((failures + 1)); }

printf '#!/bin/sh\nkill -STOP "$(xdotool getwindowpid "$1")"\nexit 1\n' >"$scratch/stop-instead"
chmod +x "$scratch/stop-instead"
KORVA_WM_CLOSE="$scratch/stop-instead" "$here/../../scripts/leaves-nothing.sh" \
  "$here/smoke.sh" "$prefix" light_meter "$out" >"$scratch/smoke.log" 2>&1
status=$?
[ "$status" -eq 1 ] || bad "the failing smoke run ended with status $status, not 1"
grep -q "could not close the window" "$scratch/smoke.log" || bad "it failed otherwise: $(cat "$scratch/smoke.log")"
grep -q "^leaves-nothing:" "$scratch/smoke.log" && bad "it left something behind: $(grep -A20 '^leaves-nothing:' "$scratch/smoke.log")"
[ "$failures" -eq 0 ] && echo "smoke_failure: a failed smoke run ends its program and removes its folder"
[ "$failures" -eq 0 ]
