#!/usr/bin/env bash
# smoke_failure.sh PREFIX OUTDIR: a smoke run that fails leaves nothing behind.
# Runs smoke.sh on light_meter (korvalab, korvasim and the lab program) in a
# temporary folder of its own, with a close box that does not close but stops
# the program instead, as a hung program or a debugger holds it (so it does not
# end when its display goes away), and checks that the run failed, that no
# process it started is left (each carries a mark in its environment, found in
# /proc) and that the temporary folder is empty again.
set -uo pipefail
prefix=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korva-smoke-failure.XXXXXX")
mark=KORVA_SMOKE_FAILURE_MARK=$$-$RANDOM
failures=0
bad() { echo "smoke_failure: $*" >&2; failures=$((failures + 1)); }

# The processes whose environment carries the mark.
marked() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = $$ ] && continue
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "$mark" && echo "$pid"
  done
}

mkdir -p "$scratch/tmp"
printf '#!/bin/sh\nkill -STOP "$(xdotool getwindowpid "$1")"\nexit 1\n' >"$scratch/stop-instead"
chmod +x "$scratch/stop-instead"
env "$mark" TMPDIR="$scratch/tmp" KORVA_WM_CLOSE="$scratch/stop-instead" "$here/smoke.sh" "$prefix" light_meter "$out" \
  >"$scratch/smoke.log" 2>&1
status=$?
[ "$status" -eq 1 ] || bad "the failing smoke run ended with status $status, not 1"
grep -q "could not close the window" "$scratch/smoke.log" || bad "it failed otherwise: $(cat "$scratch/smoke.log")"

left=$(marked)
if [ -n "$left" ]; then
  bad "processes left running: $(for pid in $left; do { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null; echo; done)"
  for pid in $left; do kill -KILL "$pid" 2>/dev/null; done
fi
remains=$(ls -A "$scratch/tmp")
[ -z "$remains" ] || bad "left in the temporary folder: $remains"
rm -rf "$scratch"
[ "$failures" -eq 0 ] && echo "smoke_failure: a failed smoke run ends its program and removes its folder"
[ "$failures" -eq 0 ]
