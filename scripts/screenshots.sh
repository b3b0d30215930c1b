#!/usr/bin/env bash
# Takes the pictures the README shows: builds and installs Korvalab into a scratch
# folder, then runs each lab program and the virtual board's panel on a private X
# display, on one virtual board set up to show something (a light that flickers, a
# temperature that drifts), clicks what a student would click first, and saves a
# picture of each window into docs/images/, the recorder's too: its time graph,
# a sweep on the XY graph and a triggered capture, each recorded on the virtual
# board as a lesson does.
# scripts/screenshots.sh [BUILD-FOLDER] [PICTURE...]: only the pictures named
# (recorder_time recorder_xy recorder_trigger, say) when some are;
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-${KORVA_BUILD_DIR:-build}}
only=("${@:2}")
images=$root/docs/images
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
build=$(cd "$build" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korva-screens.XXXXXX")
prefix=$scratch/korvalab
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
close=$build/packaging/tests/wm_close

source "$root/packaging/tests/xsession.sh"
korva_session_start
trap 'korva_session_end; rm -rf "$scratch"' EXIT
mkdir -p "$images"

# The board the pictures show.
sim=$prefix/bin/korvasim
"$sim" set light 228
"$sim" wave light sine --period 2 --amplitude 18
"$sim" set temp 118
"$sim" wave temp sine --period 30 --amplitude 12
"$sim" set v 160
"$sim" set r 150
"$sim" wave r noise --amplitude 20

# shoot PROGRAM CLICKS SECONDS: starts PROGRAM as its desktop entry does (without
# the panel, which the panel's own picture shows; with the options in the array
# extra, the keys in keys pressed first, the picture named picture when set), clicks
# its first button CLICKS times, lets it run SECONDS, saves its picture, closes it.
shoot() {
  local program=$1 clicks=$2 seconds=$3 entry exec_line pid window i
  picture=${picture:-$program}
  if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $picture "* ]]; then
    extra=() keys="" picture="" during=() then=()
    return 0
  fi
  entry=$prefix/share/applications/korvalab-$program.desktop
  # Opened from the menu, not on a file: the desktop drops the field codes (%f).
  exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n1 | sed -E 's/ %[fFuUdDnNickvm]//g')
  eval "local command=($exec_line)"
  [ "$(basename "${command[0]}")" = korvalab ] && command=("${command[0]}" --no-panel "${command[@]:1}")
  "${command[@]}" "${extra[@]}" >"$scratch/$program.log" 2>&1 &
  pid=$!
  window=$(korva_wait_window "$pid") || { cat "$scratch/$program.log" >&2; return 1; }
  sleep 1
  # Keys go to the focused window, as a user types them (Qt ignores sent ones).
  [ -n "$keys" ] && xdotool windowfocus --sync "$window" key $keys
  for ((i = 0; i < clicks; i++)); do
    while read -r x y; do korva_click "$window" "$x" "$y"; done < <(korva_buttons "$program")
    sleep 0.3
  done
  # What the teacher does on the board meanwhile (a step of an output).
  [ ${#during[@]} -gt 0 ] && { sleep 1; "${during[@]}"; }
  sleep "$seconds"
  korva_shot "$window" "$images/$picture.png"
  # A button clicked once the picture is taken, and the window's picture then:
  # then=(X Y PICTURE), X and Y the button's centre in pixels of the window at
  # its first size (look at the picture: a layout that moved the button makes
  # it show something else).
  if [ ${#then[@]} -gt 0 ]; then
    korva_click "$window" $((then[0] * 15)) $((then[1] * 15))
    sleep 2
    korva_shot "$window" "$images/${then[2]}.png"
    echo "docs/images/${then[2]}.png"
  fi
  if [ "$program" = recorder ]; then
    # The recorder asks whether to save its runs when closed: ended instead,
    # and its journal of those runs removed, which the next start would offer
    # back in a box before anything else.
    kill "$pid"
    wait "$pid" || true
    rm -rf "${XDG_STATE_HOME:-$HOME/.local/state}/korvalab/recorder"
  else
    "$close" "$window"
    wait "$pid" || { echo "screenshots: $program ended with status $?" >&2; cat "$scratch/$program.log" >&2; return 1; }
  fi
  echo "docs/images/$picture.png"
  extra=() keys="" picture="" during=() then=()
}
extra=() keys="" picture= during=() then=()

shoot board_test 1 1
shoot volt_reader 3 1
shoot volt_logger 1 1
shoot ohm_reader 4 1
shoot light_meter 1 2
shoot light_chart 1 3
shoot light_chart_copy 1 3
shoot light_chart_ring 1 3
shoot temp_monitor 1 4
shoot temp_logger 1 4
shoot temp_logger_files 1 4
shoot analog_slider 12 1
shoot analog_switch 1 1
shoot panel 0 1
# The recorder: light and v against time, its Record button pressed by its
# shortcut, a picture once the 4 s run is drawn.
"$sim" wave v sine --period 2 --amplitude 80
extra=(--inputs light,v --rate 50 --seconds 4) keys=alt+r picture=recorder_time
shoot recorder 0 6
# A lesson's experiment as the teacher prepared it: a session with the set-up
# alone (the mode, the inputs, the sweep's or the capture's settings), opened
# in the recorder as a double click opens it, then Record.
session() {
  local name=$1 mode=$2
  printf '{"format":"korvalab-recorder-session","version":2,"setup":{"inputs":["v"],"mode":"%s","rate":100,"units":{},%s},"runs":[]}\n' \
    "$mode" "$3" >"$scratch/$name.korvarec"
  echo "$scratch/$name.korvarec"
}
"$sim" wave v constant
# A characteristic curve: out1 wired straight into v, swept from 0 to 255 in
# steps of 8, each step a point.
"$sim" wire out1 v
extra=("$(session sweep xy '"sweep":{"output":"out1","from":0,"to":255,"step":8,"settle":0.05}')")
keys=alt+r picture=recorder_xy
shoot recorder 0 5
# An RC circuit charging: out1 through 0.47 s into v, emptied first; the
# capture waits for v rising through 100, and out1 steps to 255 once it waits.
"$prefix/bin/korvactl" --virtual write out1 0
"$sim" wire out1 v --rc 0.47
sleep 3
extra=("$(session charge trigger '"trigger":{"input":"v","level":100,"edge":"rising","before":20,"samples":1000,"rate":200,"give_up":20}')")
keys=alt+r picture=recorder_trigger during=("$prefix/bin/korvactl" --virtual write out1 255)
# Then Fit an exponential, on the whole run: the time constant and the value
# the charge tends to, the fit drawn over the samples.
then=(827 694 recorder_fit)
shoot recorder 0 7
"$sim" unwire v
