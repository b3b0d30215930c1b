#!/usr/bin/env bash
# check_no_test_hooks.sh TREE: nothing installed knows the tests' hooks. The tests
# reach the programs through libraries of their own (a libio.so that looks in fake
# trees, hooks preloaded into a program); an install carries none of their names.
set -uo pipefail
found=$(grep -rlE 'KORVA_TEST_[A-Z]|KORVA_PARPORT_[A-Z]' "$1")
if [ -n "$found" ]; then
  echo "installed files that name a test hook:"
  printf '  %s\n' $found
  exit 1
fi
echo "no installed file names a test hook"
