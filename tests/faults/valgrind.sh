#!/usr/bin/env bash
# Runs a program under valgrind's memcheck in a private home, registry, board
# setting and virtual board, and fails on any memcheck error or definitely lost block.
# Qt, fontconfig and the C library need no suppressions here.
#   valgrind.sh PROGRAM [ARG...]
set -euo pipefail
private=$(mktemp -d "${TMPDIR:-/tmp}/korva-valgrind-XXXXXX")
instance="valgrind-$$"
cleanup() {
  rm -rf "$private"
  rm -f /dev/shm/korvasim-"$(id -u)"-"$instance"-*
}
trap cleanup EXIT
mkdir -p "$private/home" "$private/data"
mkdir -m 700 "$private/runtime"
export HOME="$private/home" XDG_DATA_HOME="$private/data" KORVASIM_INSTANCE="$instance" XDG_RUNTIME_DIR="$private/runtime"
export XDG_DATA_DIRS="$private/machine" XDG_CONFIG_HOME="$private/config" XDG_CONFIG_DIRS="$private/machine-config"
unset KORVALAB_RECORDS KORVALAB_BOARD
export QT_QPA_PLATFORM=offscreen
valgrind --tool=memcheck --error-exitcode=99 --trace-children=yes \
  --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --track-origins=yes --num-callers=30 "$@"
