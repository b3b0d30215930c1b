# Sourced by the smoke runs and scripts/screenshots.sh: a private X display, a
# private home and a private virtual board for one program run, and the steps a
# user takes on its window. Needs Xvfb, xdotool and ImageMagick's import.

# korva_session_start: makes $KORVA_WORK (removed by korva_session_end), points
# HOME, the user's XDG folders and KORVASIM_INSTANCE into it, gives the programs
# no session bus, and starts an X server on a display number nobody else uses
# (Xvfb picks it), at 96 DPI so that a form's twips are 15 to a pixel.
# -noreset: by default the server resets whenever its last client leaves, and a
# program connecting meanwhile (the panel, while xdotool looks for windows
# between its own connections) finds no server.
korva_session_start() {
  KORVA_WORK=$(mktemp -d "${TMPDIR:-/tmp}/korva-session.XXXXXX")
  export HOME=$KORVA_WORK/home
  export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
  # The desktop's own folders of the machine, without whatever the caller's
  # session adds to them.
  export XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
  # No session bus, and no desktop whose theme or accessibility asks for one. Qt's
  # accessibility bridge on xcb asks for the session bus at the first text a
  # widget shows: with the caller's bus the program would talk to it, and with
  # no address libdbus tries to start a bus for the display (autolaunch) and
  # loses what it read. An address that leads nowhere fails at once.
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$KORVA_WORK/no-session-bus
  unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE \
    XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
  export XDG_RUNTIME_DIR=$KORVA_WORK/run
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  cd "$HOME"  # where a desktop starts programs
  export KORVASIM_INSTANCE=session-$$-${RANDOM}
  unset LD_LIBRARY_PATH KORVALAB_RECORDS KORVALAB_BOARD
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$KORVA_WORK/display" \
    >"$KORVA_WORK/xvfb.log" 2>&1 &
  KORVA_XVFB_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$KORVA_WORK/display" ] && break
    kill -0 "$KORVA_XVFB_PID" 2>/dev/null || { cat "$KORVA_WORK/xvfb.log" >&2; return 1; }
    sleep 0.1
  done
  [ -s "$KORVA_WORK/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(cat "$KORVA_WORK/display")
}

# korva_start COMMAND...: starts the program the run is about in the background,
# in a process group of its own (setsid: its PID is the group's), with its output
# in $KORVA_WORK/program.log; its PID is in KORVA_PROGRAM_PID. korva_session_end
# ends whatever of that group is left, however the run ends.
korva_start() {
  setsid "$@" >"$KORVA_WORK/program.log" 2>&1 &
  KORVA_PROGRAM_PID=$!
}

# korva_group_runs GROUP: true while a process of the process group GROUP runs
# (one that has ended but was not waited for yet does not count), from /proc.
korva_group_runs() {
  local stat line fields
  for stat in /proc/[0-9]*/stat; do
    line=$(<"$stat") 2>/dev/null || continue
    read -r -a fields <<<"${line##*) }"  # state, ppid, pgrp, ... after the name
    [ "${fields[2]}" = "$1" ] && [ "${fields[0]}" != Z ] && return 0
  done
  return 1
}

# korva_program_end: ends what is left of the group korva_start began (the
# program, korvasim's child, a box): SIGTERM, and SIGCONT for one that was
# stopped, then SIGKILL after 5 s; the program is waited for.
korva_program_end() {
  local group=${KORVA_PROGRAM_PID:-} i
  [ -n "$group" ] || return 0
  KORVA_PROGRAM_PID=
  if kill -TERM -- "-$group" 2>/dev/null; then
    kill -CONT -- "-$group" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
      korva_group_runs "$group" || break
      sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null
  fi
  wait "$group" 2>/dev/null
  return 0
}

korva_session_end() {
  korva_program_end
  [ -n "${KORVA_XVFB_PID:-}" ] && kill "$KORVA_XVFB_PID" 2>/dev/null && wait "$KORVA_XVFB_PID" 2>/dev/null
  rm -f /dev/shm/korvasim-"$(id -u)"-"$KORVASIM_INSTANCE"-* 2>/dev/null
  [ -n "${KORVA_WORK:-}" ] && rm -rf "$KORVA_WORK"
  return 0
}

# korva_windows: the ids of the visible top-level windows on the display.
korva_windows() {
  xdotool search --onlyvisible --name '.' 2>/dev/null || true
}

# korva_wait_window PID: waits (30 s at most) for the first window of a program
# started as PID, and prints its id; fails when the program ends first.
korva_wait_window() {
  local pid=$1 i ids
  for ((i = 0; i < 300; i++)); do
    ids=$(korva_windows)
    if [ -n "$ids" ]; then
      echo "$ids" | head -n1
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# korva_close WINDOW PID: closes WINDOW as its close box does (KORVA_WM_CLOSE) and
# waits, 10 s at most, for the program started as PID to end: its exit status is
# then in KORVA_STATUS. Fails with KORVA_FAILURE saying why otherwise.
korva_close() {
  local window=$1 pid=$2 i
  "${KORVA_WM_CLOSE:?the path of wm_close}" "$window" || { KORVA_FAILURE="could not close the window"; return 1; }
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    KORVA_FAILURE="still running 10 s after its window was closed"
    return 1
  fi
  wait "$pid"
  KORVA_STATUS=$?
}

# korva_click WINDOW X Y: a left click at X, Y twips of the window's client area.
korva_click() {
  local window=$1 x=$(($2 / 15)) y=$(($3 / 15))
  xdotool mousemove --window "$window" "$x" "$y" click 1
}

# korva_shot WINDOW FILE: a picture of the window, small (a 64-colour palette PNG).
korva_shot() {
  import -window "$1" "$KORVA_WORK/shot.png" && convert "$KORVA_WORK/shot.png" -strip -colors 64 "PNG8:$2"
}

# korva_buttons PROGRAM: where a user first clicks in the program's window, one
# "x y" line per click, in twips of the client area (the centre of its Start
# button, or of the one button it has; the track of analog_slider's slider).
# Controls inside a frame add the frame's place (120, 120). A click on a
# slider must hit its track, a thin band across its upper half.
korva_buttons() {
  case $1 in
    board_test) echo "1627 2647" ;;
    volt_reader | volt_logger) echo "2887 2647" ;;
    ohm_reader) echo "4207 4567" ;;
    light_meter) echo "1207 4147" ;;
    light_chart | light_chart_ring) echo "4807 5107" ;;
    light_chart_copy) printf '%s\n' "3847 5107" "5407 5107" ;;
    temp_monitor | temp_logger_files) echo "1807 4087" ;;
    temp_logger) echo "1327 4087" ;;
    analog_slider) echo "6000 360" ;;
    analog_switch) echo "2527 367" ;;
  esac
}

# korva_reads_soon PROGRAM: true when the program talks to the board within a few
# seconds of its first click (volt_logger reads once a minute).
korva_reads_soon() {
  case $1 in
    volt_logger | panel) return 1 ;;
    *) return 0 ;;
  esac
}
