#!/usr/bin/env bash
# leaves-nothing.sh COMMAND...: runs COMMAND (the test suite) with a temporary
# folder of its own and fails when anything outlasts it: a file or folder left
# in that folder, or a process still running that has it as its TMPDIR (every
# process the run started, unless it chose another). Such processes are named
# and ended by their PID. Exits with COMMAND's status, or 1 when it left
# something.
set -uo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korva-run.XXXXXX")
chmod 1777 "$scratch"  # as /tmp: the tests run parts of themselves as other users
TMPDIR=$scratch "$@"
status=$?

# The processes of the run still there: a second for those that are ending.
left_running() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = $$ ] && continue
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "TMPDIR=$scratch" && echo "$pid"
  done
}
running=$(left_running)
[ -n "$running" ] && sleep 1 && running=$(left_running)
if [ -n "$running" ]; then
  echo "leaves-nothing: processes of the run still running (now ended):" >&2
  for pid in $running; do
    echo "  $pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)" >&2
    kill -KILL "$pid" 2>/dev/null
  done
  status=1
fi
left=$(ls -A "$scratch")
if [ -n "$left" ]; then
  echo "leaves-nothing: the run left in the temporary folder:" $left >&2
  status=1
fi
rm -rf "$scratch"
exit $status
