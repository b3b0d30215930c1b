#!/usr/bin/env bash
# scripts/footprint.sh [--desktop PICTURES] [DEB...]: what the Debian packages add to a minimal
# Debian 12, measured by installing them. Makes a minimal root
# (`mmdebstrap --variant=apt bookworm`: Essential and apt) and installs into
# copies of it with apt, once without the recommends and once with them:
# korvalab alone, then python3-korvalab as well (and, without the recommends,
# matplotlib for the examples' plots). For each step it prints the
# packages added, what apt downloaded and the disk space they take (the sum of
# the new packages' Installed-Size, as dpkg records it, and the growth of the
# root as du counts it). Default DEBs: build-deb/korvalab_*.deb and
# build-deb/python3-korvalab_*.deb (scripts/package.sh). Needs root, mmdebstrap
# (install-deps.sh --footprint) and Debian's mirrors; the roots are made in
# KORVA_FOOTPRINT_DIR (default build-deb/footprint) and removed at the end.
# --desktop: then, in each root, as a new user (not root), what a user meets
# (scripts/desktop-check.sh: every menu entry's window, a session opened by its
# file type, korvalab serve, the manual pages), the windows' pictures in
# PICTURES/lean and PICTURES/full (PNG where ImageMagick is installed here);
# the tools it needs are installed after the measurement, which they do not
# change. Exit status 1 when a check failed.
# Every chroot runs in a mount namespace of its own, so its /proc and /dev
# vanish with it and removing the root can never reach the host's.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || { echo "footprint.sh: run as root (it makes and enters a Debian root)" >&2; exit 1; }
command -v mmdebstrap >/dev/null || { echo "footprint.sh: needs mmdebstrap (scripts/install-deps.sh --footprint)" >&2; exit 1; }
desktop=
if [ "${1:-}" = --desktop ]; then
  [ $# -ge 2 ] || { echo "usage: scripts/footprint.sh [--desktop PICTURES] [DEB...]" >&2; exit 64; }
  desktop=$(realpath -m "$2")
  shift 2
fi
if [ $# -gt 0 ]; then debs=("$@"); else debs=(build-deb/korvalab_*.deb build-deb/python3-korvalab_*.deb); fi
main= python=
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || { echo "footprint.sh: no package $deb (scripts/package.sh makes them)" >&2; exit 1; }
  case "$(dpkg-deb -f "$deb" Package)" in
    korvalab) main=$deb ;;
    python3-korvalab) python=$deb ;;
  esac
done
[ -n "$main" ] || { echo "footprint.sh: no korvalab package among ${debs[*]}" >&2; exit 1; }
work=$(realpath -m "${KORVA_FOOTPRINT_DIR:-build-deb/footprint}")
mkdir -p "$work"
work=$(mktemp -d "$work/run.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
mmdebstrap --quiet --variant=apt bookworm "$work/base.tar" >"$work/mmdebstrap.log" 2>&1 ||
  { cat "$work/mmdebstrap.log" >&2; exit 1; }

# in_root ROOT COMMAND...: COMMAND in ROOT, with /proc and the device nodes it
# needs, no services started.
in_root() {
  local root=$1; shift
  unshare --mount --propagation private -- sh -c '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o size=64m tmpfs "$root/dev/shm"
    exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"' \
    in_root "$root" "$@"
}
installed() { in_root "$1" dpkg-query -W -f '${db:Status-Abbrev} ${Package}:${Architecture} ${Installed-Size}\n' | awk '$1 == "ii" {print $2, $3}' | sort; }

# step ROOT APT-OPTION DEB...: installs the DEBs into ROOT and adds what that
# added to the totals: packages, bytes downloaded, KiB of Installed-Size, KiB
# of the root's growth.
step() {
  local root=$1 option=$2; shift 2
  local before after du_before du_after names=()
  before=$(installed "$root")
  du_before=$(du -sxk "$root" | cut -f1)
  for deb in "$@"; do
    if [ -f "$deb" ]; then cp "$deb" "$root/tmp/"; names+=("/tmp/$(basename "$deb")"); else names+=("$deb"); fi
  done
  in_root "$root" apt-get install -y $option "${names[@]}" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
  got=$((got + $(find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -printf '%s\n' | awk '{s += $1} END {print s + 0}')))
  in_root "$root" apt-get clean
  rm -f "$root"/tmp/*.deb
  after=$(installed "$root")
  du_after=$(du -sxk "$root" | cut -f1)
  added=$((added + $(comm -13 <(cut -d' ' -f1 <<<"$before") <(cut -d' ' -f1 <<<"$after") | wc -l)))
  kib=$((kib + $(awk '{s += $2} END {print s + 0}' <<<"$after") - $(awk '{s += $2} END {print s + 0}' <<<"$before")))
  grown=$((grown + du_after - du_before))
}
mb() { echo $(( ($1 + 500000) / 1000000 )); }
row() {
  printf '| %s | %d | %d MB | %d MB | %d MB |\n' "$1" "$added" "$(mb "$got")" "$(mb $((kib * 1024)))" "$(mb $((grown * 1024)))"
}

# desktop_check ROOT PICTURES: scripts/desktop-check.sh in ROOT as a new user.
checks_failed=0
desktop_check() {
  local root=$1 out=$2 picture
  in_root "$root" apt-get install -y --no-install-recommends xvfb x11-apps x11-utils xdotool xdg-utils \
    libglib2.0-bin curl man-db desktop-file-utils >"$work/tools.log" 2>&1 || { cat "$work/tools.log" >&2; exit 1; }
  in_root "$root" useradd --create-home student
  install -m 755 scripts/desktop-check.sh "$root/usr/local/bin/korva-desktop-check"
  echo "Desktop check, $(basename "$out"):" >>"$work/desktop.txt"
  in_root "$root" runuser -u student -- env HOME=/home/student /usr/local/bin/korva-desktop-check /home/student/pictures \
    >>"$work/desktop.txt" 2>&1 || checks_failed=1
  mkdir -p "$out"
  for picture in "$root"/home/student/pictures/*.xwd; do
    [ -f "$picture" ] || continue
    if command -v convert >/dev/null; then
      convert "$picture" "$out/$(basename "$picture" .xwd).png"
    else
      cp "$picture" "$out/"
    fi
  done
}

base_count=
echo "| Install | New packages | Download | Installed-Size | Disk used (du) |"
echo "|---|---|---|---|---|"
for mode in lean full; do
  root=$work/$mode
  mkdir "$root"
  tar -C "$root" -xf "$work/base.tar"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  in_root "$root" apt-get update -qq >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
  [ -n "$base_count" ] || base_count=$(installed "$root" | wc -l)
  option=--no-install-recommends what="\`--no-install-recommends\`"
  [ "$mode" = full ] && option=--install-recommends what="with the recommends"
  added=0 got=0 kib=0 grown=0
  step "$root" "$option" "$main"
  row "\`korvalab\` alone, $what"
  if [ -n "$python" ]; then
    step "$root" "$option" "$python"
    row "\`korvalab\` and \`python3-korvalab\`, $what"
    # The examples' plots, the lean way: python3-munkres stands in for
    # python3-scipy, the first choice of matplotlib's fonttools, whose
    # python3-pythran depends on a C++ compiler and Boost.
    if [ "$mode" = lean ]; then
      step "$root" "$option" python3-matplotlib python3-munkres
      row "and \`python3-matplotlib python3-munkres\`, $what"
    fi
  fi
  if [ "$mode" = full ] && in_root "$root" dpkg-query -W gcc-12 >/dev/null 2>&1; then
    echo "(the recommends bring a compiler: $(in_root "$root" dpkg-query -W -f '${Package} ' gcc-12 g++-12 python3-dev 2>/dev/null))"
  fi
  [ -n "$desktop" ] && desktop_check "$root" "$desktop/$mode"
  rm -rf --one-file-system "$root"
done
echo "Base: $base_count packages (mmdebstrap --variant=apt bookworm, $(date -u +%Y-%m-%d));" \
  "korvalab $(dpkg-deb -f "$main" Installed-Size) KiB${python:+, python3-korvalab $(dpkg-deb -f "$python" Installed-Size) KiB} of it."
[ -z "$desktop" ] || cat "$work/desktop.txt"
exit "$checks_failed"
