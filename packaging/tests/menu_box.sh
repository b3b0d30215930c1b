#!/usr/bin/env bash
# menu_box.sh PREFIX OUTDIR: a lab program of the installed tree PREFIX started as
# its desktop entry starts it, with a mistyped board setting: a box titled with
# the program shows the setting's error (a screenshot stays in OUTDIR), the
# launcher waits for it to be closed and then ends with status 64, having said
# the same on standard error; no program window opens.
set -uo pipefail
prefix=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"
program=light_meter

fail() {
  echo "menu_box: $*" >&2
  [ -f "$KORVA_WORK/program.log" ] && sed 's/^/  | /' "$KORVA_WORK/program.log" >&2
  exit 1
}
trap korva_session_end EXIT

korva_session_start || fail "no X display"
mkdir -p "$out" "$XDG_CONFIG_HOME/korvalab"
echo Hardware >"$XDG_CONFIG_HOME/korvalab/board"
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/korvalab-$program.desktop" | head -n1)
# Opened from the menu, not on a file: the desktop drops the field codes (%f).
exec_line=$(sed -E 's/ %[fFuUdDnNickvm]//g' <<<"$exec_line")
eval "command=($exec_line)"
korva_start "${command[@]}"
pid=$KORVA_PROGRAM_PID
window=$(korva_wait_window "$pid") || fail "no box came up (the launcher ended, status $(wait "$pid"; echo $?))"
timeout 30 xdotool search --sync --onlyvisible --name '.' >/dev/null || fail "the box was not mapped within 30 s"
title=$(xdotool getwindowname "$window")
[ "$title" = "$program" ] || fail "the box is titled '$title', not $program"
class=$(xprop -id "$window" WM_CLASS)
[[ $class == *'"korvalab-box"'* ]] || fail "the window is not the launcher's box: $class"
korva_shot "$window" "$out/menu-box.png" || fail "no screenshot"
kill -0 "$pid" 2>/dev/null || fail "the launcher did not wait for the box to be closed"
korva_close "$window" "$pid" || fail "$KORVA_FAILURE"
[ "$KORVA_STATUS" -eq 64 ] || fail "exit status $KORVA_STATUS, not 64"
grep -qF "korvalab: $XDG_CONFIG_HOME/korvalab/board: 'Hardware' is not a board setting" "$KORVA_WORK/program.log" ||
  fail "standard error does not name the setting"
echo "menu_box: a mistyped setting opens a box titled $program (screenshot $out/menu-box.png), then status 64"
