#!/usr/bin/env bash
# scripts/desktop-check.sh PICTURES: what a user of a PC with the packages
# installed meets, checked as that user on a private X display (Xvfb): every
# menu entry of korvalab opened as GLib's launcher opens it (`gio launch`, the
# Exec line with its field codes) shows its program's window, a picture of
# which goes to PICTURES (X window dumps, .xwd); a recorder session opened by
# its file type (`gio open`) opens in the recorder; `korvalab serve` answers;
# every command has its manual page; the Python module reads the board. Ends
# what it started by PID. scripts/footprint.sh --desktop runs it in its
# minimal Debian; it needs xvfb, x11-apps, x11-utils, xdotool, xdg-utils,
# libglib2.0-bin, curl, man-db and desktop-file-utils (on which every file
# manager depends: it keeps the cache of which entry opens which file type,
# without which GLib finds no program for a session). Exit status 1 when a
# check failed.
set -uo pipefail
pictures=$1
mkdir -p "$pictures"
failures=0
fail() { echo "desktop-check: FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "desktop-check: ok: $*"; }
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run XDG_DATA_DIRS=/usr/local/share:/usr/share
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$HOME"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -dpi 96 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

# The PIDs of this user's processes that this check started and that are not
# the check itself (read with the shell's builtins alone, so that the reading
# starts no process of its own).
mine() {
  local dir pid key value uid ppid
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/} uid= ppid=
    while read -r key value _; do
      case $key in PPid:) ppid=$value ;; Uid:) uid=$value; break ;; esac
    done 2>/dev/null <"$dir/status"
    [ "$uid" = "$UID" ] || continue
    { [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] || [ "$ppid" = "$BASHPID" ] || [ "$pid" = "$xvfb" ]; } && continue
    [[ " $before " == *" $pid "* ]] && continue
    echo "$pid"
  done
}
# wait_class CLASS: the first visible window of that WM_CLASS, within 15 s.
wait_class() {
  local i window
  for ((i = 0; i < 150; i++)); do
    window=$(xdotool search --onlyvisible --class "^$1\$" 2>/dev/null | head -n1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
}
# end_started: ends, by PID, what the last launch started, and waits for it.
end_started() {
  local pid i
  for pid in $(mine); do kill "$pid" 2>/dev/null; done
  for ((i = 0; i < 50; i++)); do [ -z "$(mine)" ] && return 0; sleep 0.1; done
  for pid in $(mine); do kill -KILL "$pid" 2>/dev/null; done
}
before=
before=$(mine | tr '\n' ' ')

for entry in /usr/share/applications/korvalab-*.desktop; do
  id=$(basename "$entry" .desktop)
  class=$(sed -n 's/^StartupWMClass=//p' "$entry")
  gio launch "$entry" >"$work/$id.log" 2>&1
  if window=$(wait_class "$class"); then
    # No window manager places the windows: the panel beside the program is
    # moved aside, off the program's window.
    for panel in $(xdotool search --onlyvisible --class '^korvasim-panel$' 2>/dev/null); do
      [ "$panel" != "$window" ] && xdotool windowmove "$panel" 800 0
    done
    sleep 2
    xwd -silent -id "$window" >"$pictures/$id.xwd"
    ok "$id: window \"$(xdotool getwindowname "$window")\" ($class)"
  else
    fail "$id: no window of class $class within 15 s; $(grep -m1 '^Exec=' "$entry"): $(head -c 500 "$work/$id.log")"
  fi
  end_started
done

# A session a double click opens: the file type, its program, the file given.
session=$HOME/desktop-check.korvarec
printf '{"format":"korvalab-recorder-session","version":1,"setup":{"inputs":["v"],"mode":"time","rate":10,"units":{}},"runs":[{"name":"Run 1","hidden":false,"inputs":["v"],"t":[0,0.1,0.2,0.3],"counts":{"v":[0,100,160,200]}}]}\n' >"$session"
default=$(xdg-mime query default application/x-korvarec)
[ "$default" = korvalab-recorder.desktop ] || fail "the session type's program is '$default', not the recorder's entry"
gio open "$session" >"$work/open.log" 2>&1
if window=$(wait_class recorder) && sleep 2 && xdotool getwindowname "$window" | grep -q desktop-check.korvarec; then
  xwd -silent -id "$window" >"$pictures/session-opened.xwd"
  ok "a session opened by its type: \"$(xdotool getwindowname "$window")\""
else
  fail "gio open of a session opened no recorder on it: $(head -c 500 "$work/open.log")"
fi
end_started

korvalab serve --port 0 >"$work/serve.out" 2>"$work/serve.err" &
for ((i = 0; i < 100; i++)); do [ -s "$work/serve.out" ] && break; sleep 0.1; done
address=$(head -n1 "$work/serve.out")
code=$(curl -s -o "$work/page.html" -w '%{http_code}' "$address")
if [ "$code" = 200 ] && grep -q '<title>Korvalab' "$work/page.html"; then
  ok "korvalab serve answers at $address"
else
  fail "korvalab serve: '$address' answered $code; $(head -c 300 "$work/serve.err")"
fi
end_started

for command in $(dpkg-query -L korvalab | grep '^/usr/bin/'); do
  man -w "$(basename "$command")" >/dev/null 2>&1 || fail "no manual page for $(basename "$command")"
done
if dpkg-query -W python3-korvalab >/dev/null 2>&1; then
  light=$(python3 -c 'import korvalab; print(korvalab.Board().light)' 2>&1) && ok "python3: the light input reads $light" ||
    fail "the Python module: $light"
fi

kill "$xvfb"
wait "$xvfb" 2>/dev/null
rm -rf "$work" "$session"
echo "desktop-check: $failures failure(s)"
[ "$failures" = 0 ]
