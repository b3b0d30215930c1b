#!/usr/bin/env bash
# install_tree.sh BUILD STAGE: a fresh `cmake --install` of the build tree into STAGE.
set -euo pipefail
rm -rf "$2"
cmake --install "$1" --prefix "$2" >"$2.log" 2>&1 || { cat "$2.log" >&2; exit 1; }
echo "installed into $2"
