#!/usr/bin/env bash
# smoke.sh PREFIX PROGRAM OUTDIR: runs one lab program of the installed tree PREFIX
# the way its desktop entry starts it (through korvalab, on the virtual board,
# without the panel), on a display of its own, with no registration of the board
# control; checks that its window carries the board's icon and the entry's window
# class; clicks its Start button (or its one button), lets it run a few seconds,
# keeps a screenshot in OUTDIR, closes it with the window's close box, and fails
# on an error box, an early end, a non-zero exit or a program that never reached
# the board (its bus trace, read by sigrok's I2C decoder, has to address a
# converter). PROGRAM "panel" runs the virtual board's panel. However it ends,
# what it started is ended and its folder removed.
set -uo pipefail
prefix=$1 program=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

fail() {
  echo "smoke $program: $*" >&2
  [ -f "$KORVA_WORK/program.log" ] && sed 's/^/  | /' "$KORVA_WORK/program.log" >&2
  exit 1
}
trap korva_session_end EXIT

entry=$prefix/share/applications/korvalab-$program.desktop
[ -f "$entry" ] || fail "no desktop entry $entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n1)  # the entry's own, not its action's
# Opened from the menu, not on a file: the desktop drops the field codes (%f).
exec_line=$(sed -E 's/ %[fFuUdDnNickvm]//g' <<<"$exec_line")
eval "command=($exec_line)"
[ -x "${command[0]}" ] || fail "the entry's command ${command[0]} is not a program"
trace=
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
if [ "$(basename "${command[0]}")" = korvalab ]; then
  # korvalab --trace: the program's every port access goes into a VCD file. The
  # trace is the virtual board's, whatever board this machine's lab setting names.
  trace=$out/$program.vcd
  command=("${command[0]}" --virtual --no-panel --trace "$trace" "${command[@]:1}")
fi

korva_session_start || fail "no X display"
mkdir -p "$out"

korva_start "${command[@]}"
pid=$KORVA_PROGRAM_PID
window=$(korva_wait_window "$pid") || fail "ended (or showed no window in 30 s) before any click"
# The clicks reach the window once it is mapped: wait for that, not for a fixed
# time that a machine busy with a parallel test run can outlast. (By the window,
# not by $pid: with --trace, korvasim starts the program and waits for it, so the
# window belongs to korvasim's child; the display is this run's alone.)
timeout 30 xdotool search --sync --onlyvisible --name '.' >/dev/null ||
  fail "its window was not mapped within 30 s"
class=$(xprop -id "$window" WM_CLASS)
[[ $class == *"\"$wm_class\"" ]] || fail "its window's class is not the entry's StartupWMClass $wm_class: $class"
if [ "$program" = panel ]; then
  title=$(xdotool getwindowname "$window")
  [ "$title" = "Korvalab virtual board (port 0x378)" ] || fail "the panel's title is '$title'"
fi
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ $icon == "_NET_WM_ICON(CARDINAL) = "* ]] || fail "its window has no icon: $icon"
while read -r x y; do
  [ -n "$x" ] && korva_click "$window" "$x" "$y"
done < <(korva_buttons "$program")
sleep 3  # a few seconds of running: timers tick, readings show

kill -0 "$pid" 2>/dev/null || fail "ended while running (exit status $(wait "$pid"; echo $?))"
korva_shot "$window" "$out/$program.png" || fail "no screenshot"
mapfile -t windows < <(korva_windows)
if [ "${#windows[@]}" -gt 1 ]; then
  import -window root "$out/$program-error.png"
  titles=$(for w in "${windows[@]}"; do xdotool getwindowname "$w"; done | paste -sd '|')
  fail "a second window showed up (an error box?): $titles; see $out/$program-error.png"
fi
korva_close "$window" "$pid" || fail "$KORVA_FAILURE"
[ "$KORVA_STATUS" -eq 0 ] || fail "exit status $KORVA_STATUS after closing"
if [ -n "$trace" ] && korva_reads_soon "$program"; then
  addressed=$(sigrok-cli -I vcd -i "$trace" -P i2c:scl=SCL:sda=SDA 2>&1 | grep -c 'Address ' || true)
  [ "$addressed" -gt 0 ] || fail "never addressed a converter on the bus (trace $trace)"
fi
echo "smoke $program: started (window class $wm_class, with the icon), clicked, ran, closed${trace:+; ${addressed:-no} converter transfers in $trace}; screenshot $out/$program.png"
