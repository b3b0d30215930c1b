#!/usr/bin/env bash
# check_tools.sh PREFIX: the installed tools as a new user meets them, in a home of
# its own: the first `korvasim run` registers the board control and reads the
# virtual board; without the launcher, the hardware libio.so answers (on a PC with
# no board: a message about the parallel port, never a loader error).
set -uo pipefail
prefix=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/korva-tools.XXXXXX")
export KORVASIM_INSTANCE=tools-$$-$RANDOM
trap 'rm -rf "$work"; rm -f /dev/shm/korvasim-"$(id -u)"-"$KORVASIM_INSTANCE"-*' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
unset LD_LIBRARY_PATH
fail() { echo "check_tools: $*" >&2; exit 1; }

"$prefix/bin/korvasim" set light 77 || fail "korvasim set failed"
out=$("$prefix/bin/korvasim" run -- "$prefix/bin/korvactl" read 2>&1) || fail "korvasim run -- korvactl read: $out"
grep -qx 'light 77' <<<"$out" || fail "korvactl read on the virtual board printed: $out"
# (The first run also says where it registered the control.)
[ "$(grep -cE '^[a-z0-9]+ [0-9]+$' <<<"$out")" -eq 8 ] || fail "korvactl read printed not eight inputs: $out"
grep -rqs 'KorvalabOCX.Korva' "$XDG_DATA_HOME/korvalab" || fail "the first korvasim run registered no board control"

out=$("$prefix/bin/korvactl" read light 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
  grep -q 'parallel port' <<<"$out" || fail "korvactl read on the hardware library failed without a port message: $out"
fi
grep -q 'error while loading shared libraries' <<<"$out" && fail "$out"
echo "check_tools: first use registered the control; virtual board read; hardware: ${out}"
