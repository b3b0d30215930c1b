#!/usr/bin/env bash
# check_tools.sh PREFIX BUILD: the installed tools as a new user meets them, in a
# home of its own: with no registration at all, `korvasim run` reads the virtual
# board through the installed control; a registration the user makes of a build
# tree's control changes nothing for the installed launcher nor for the installed
# korvactl, which opens on the board the setting chooses (with none, the virtual
# board; with `hardware`, the hardware libio.so answers: on a PC with no board, a
# message about the parallel port, never a loader error).
set -uo pipefail
prefix=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/korva-tools.XXXXXX")
export KORVASIM_INSTANCE=tools-$$-$RANDOM
trap 'rm -rf "$work"; rm -f /dev/shm/korvasim-"$(id -u)"-"$KORVASIM_INSTANCE"-*' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_DATA_DIRS=$work/machine
export XDG_CONFIG_HOME=$work/home/.config XDG_CONFIG_DIRS=$work/machine-config
mkdir -p "$HOME"
export XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/machine-config
unset LD_LIBRARY_PATH KORVALAB_RECORDS KORVALAB_BOARD KORVALAB_BOARD
fail() { echo "check_tools: $*" >&2; exit 1; }
control=$(ls "$prefix"/lib*/korvalab/libKorvalab.so "$prefix"/lib/*/korvalab/libKorvalab.so 2>/dev/null | head -n1)
[ -n "$control" ] || fail "no installed libKorvalab.so under $prefix"

"$prefix/bin/korvasim" set light 77 || fail "korvasim set failed"
out=$("$prefix/bin/korvasim" run -- "$prefix/bin/korvactl" read 2>&1) || fail "korvasim run -- korvactl read: $out"
grep -qx 'light 77' <<<"$out" || fail "korvactl read on the virtual board printed: $out"
[ "$(grep -cE '^[a-z0-9]+ [0-9]+$' <<<"$out")" -eq 8 ] || fail "korvactl read printed not eight inputs: $out"
[ -e "$XDG_DATA_HOME/korvalab" ] && fail "a run wrote into the user's registry: $(find "$XDG_DATA_HOME/korvalab")"

# The user registers the build tree's control: their own programs get it, the
# installed launcher's programs still the installed one.
"$build/tools/korva-regsvr" "$build/control/libKorvalab.so" >/dev/null || fail "korva-regsvr of the build's control failed"
version=$("$prefix/bin/korvasim" run -- "$prefix/bin/korvactl" --version 2>&1)
grep -qF "board control $control: " <<<"$version" || fail "the installed launcher's run uses another control: $version"
grep -qF "bus driver $(dirname "$control")/libKorva_i2c.so: " <<<"$version" ||
  fail "the installed launcher's run uses another driver: $version"
grep -qF "board control $control: " < <("$prefix/bin/korvactl" --version) ||
  fail "the installed korvactl uses another control than its own: $("$prefix/bin/korvactl" --version)"
out=$("$prefix/bin/korvactl" read light 2>&1) || fail "korvactl read with no board setting: $out"
[ "$out" = "light 77" ] || fail "korvactl read with no board setting is not on the virtual board: $out"

out=$("$prefix/bin/korvasim" run -- light_meter 2>&1)
grep -qF "light_meter is a lab program: korvalab --virtual light_meter opens it on the virtual board" <<<"$out" ||
  fail "korvasim run of a lab program by name does not name korvalab --virtual: $out"

mkdir -p "$XDG_CONFIG_HOME/korvalab" && echo hardware >"$XDG_CONFIG_HOME/korvalab/board"
out=$("$prefix/bin/korvactl" read light 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
  grep -q 'parallel port' <<<"$out" || fail "korvactl read on the hardware library failed without a port message: $out"
fi
grep -q 'error while loading shared libraries' <<<"$out" && fail "$out"
echo "check_tools: no registration needed; a user's registration of the build tree changes nothing for the installed launcher or korvactl; hardware: ${out}"
