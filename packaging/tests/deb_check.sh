#!/usr/bin/env bash
# deb_check.sh BUILD OUTDIR SOURCE PROGRAMS TOOLS LIBDIR: builds the Debian package from
# the build tree (`cpack -G DEB`), lists it, and checks its contents as
# check_tree.sh checks an install (unpacked, for /usr).
set -euo pipefail
build=$1 out=$2 source=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/*.deb)
dpkg-deb -c "$deb" >"$out/contents.txt"
dpkg-deb -I "$deb" >"$out/info.txt"
grep -q '^ Package: korvalab$' "$out/info.txt" || { echo "deb_check: not the korvalab package" >&2; exit 1; }
grep -q '^ Depends:.*libqt6widgets6' "$out/info.txt" ||
  { echo "deb_check: the package does not depend on Qt's widgets:" >&2; cat "$out/info.txt" >&2; exit 1; }
dpkg-deb -x "$deb" "$out/root"
"$here/check_tree.sh" "$out/root/usr" /usr "$build" "$source" "$4" "$5" "$6"
echo "deb_check: $(basename "$deb"), $(wc -l <"$out/contents.txt") entries (listed in $out/contents.txt)"
