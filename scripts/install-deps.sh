#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Korvalab need.
# Runs apt-get directly as root, through sudo otherwise; does nothing when all are there.
# Recommended packages come too, so a fresh machine has what a desktop install of
# these packages brings (Qt's extra plugins and themes among them).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-charts-dev libgl1-mesa-dev
  sigrok-cli xvfb xauth xdotool xclip imagemagick fonts-dejavu-core fonts-liberation2
  libx11-dev desktop-file-utils dpkg-dev fakeroot
  clang libclang-rt-14-dev valgrind
  locales  # localedef and the de_DE sources: tests build a locale with a decimal comma
  pybind11-dev python3-dev python3-pytest python3-matplotlib  # the Python module, its tests, the examples' plots
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
