#!/usr/bin/env bash
# check_runpath.sh [--prune DIR]... TREE...: every ELF file below each TREE (but
# below no pruned DIR) has no empty RUNPATH or RPATH entry. The loader reads an empty entry as the current folder, so a
# libstdc++.so.6 left in whatever folder a program is started from would be
# loaded and run. An installed file also names no folder of a build tree.
set -uo pipefail
failed=0 checked=0
prune=()
while [ "${1:-}" = --prune ]; do
  prune+=(-path "$2" -prune -o)
  shift 2
done
for tree in "$@"; do
  while IFS= read -r -d '' file; do
    head -c 4 "$file" 2>/dev/null | grep -q $'^\x7fELF' || continue
    checked=$((checked + 1))
    while IFS= read -r paths; do
      case ":$paths:" in
        *::*) echo "$file: empty entry in [$paths]"; failed=1 ;;
      esac
      if [ -n "${KORVA_BUILD_TREE:-}" ]; then
        case "$paths" in
          *"$KORVA_BUILD_TREE"*) echo "$file: names the build tree in [$paths]"; failed=1 ;;
        esac
      fi
    done < <(readelf -d "$file" 2>/dev/null | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
  done < <(find "$tree" "${prune[@]}" -type f ! -name "*.o" ! -name "*.a" -print0)
done
[ "$checked" -gt 0 ] || { echo "no ELF files below $*"; exit 1; }
[ "$failed" -eq 0 ] && echo "$checked ELF files: no empty RUNPATH or RPATH entry"
exit "$failed"
