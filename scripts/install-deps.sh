#!/usr/bin/env bash
# Installs the Debian 12 packages Korvalab needs, and nothing it does not:
#   scripts/install-deps.sh            building and running the lab programs (scripts/run.sh)
#   scripts/install-deps.sh --package  also making the Debian package (scripts/package.sh)
#   scripts/install-deps.sh --tests    also the test suite, the sanitizer and fuzz builds and
#                                      the package's tests (scripts/test.sh, .ci/run)
#   scripts/install-deps.sh --footprint  also what measuring the package's footprint on a
#                                      minimal Debian needs (scripts/footprint.sh)
# Runs apt-get directly as root, through sudo otherwise, and does nothing when all are
# there; with neither, it names the command to run instead. Recommended packages come
# too, so a fresh machine has what a desktop install of these brings (Qt's plugins and
# themes among them).
set -euo pipefail
build=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-charts-dev libgl1-mesa-dev
  libacl1-dev  # a saved file keeps its ACL
  libxlsxwriter-dev  # the recorder's spreadsheet export
  qt6-svg-dev qt6-tools-dev qt6-l10n-tools  # the recorder's SVG export and its translations
  fonts-liberation2 fonts-dejavu-core  # the forms' font: without it captions clip
  qt6-httpserver-dev qt6-websockets-dev libqrencode-dev libjs-dygraphs  # korvalab serve: the page, its graph, its QR code
  libmosquitto-dev  # korvalab share: the MQTT client of the class
)
package=(
  pybind11-dev python3-dev python3-numpy  # the Python module the package carries (numpy: its captures)
  dpkg-dev fakeroot lintian help2man desktop-file-utils
  fontconfig  # fc-match: which sans font the package's fonts give a window that names none
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  sigrok-cli xvfb xauth xdotool xclip x11-utils imagemagick libx11-dev
  clang libclang-rt-14-dev valgrind
  locales  # localedef and the de_DE sources: tests build a locale with a decimal comma
  python3-pytest python3-matplotlib  # the Python module's tests, the examples' plots
  mypy  # the module's type stub checked on the examples
  libreoffice-calc-nogui python3-openpyxl  # the CSV tables as a spreadsheet imports them; the recorder's .xlsx read back
  chromium chromium-driver python3-selenium  # korvalab serve's page tested in a real browser
  mosquitto mosquitto-clients  # korvalab share tested against a real broker, started by each test
)
footprint=(mmdebstrap)
packages=("${build[@]}")
for arg in "$@"; do
  case $arg in
    --package) packages+=("${package[@]}") ;;
    --tests) packages+=("${package[@]}" "${tests[@]}") ;;
    --footprint) packages+=("${package[@]}" "${footprint[@]}") ;;
    *) echo "usage: scripts/install-deps.sh [--package] [--tests] [--footprint]" >&2; exit 64 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
instead() {
  echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
  echo "install-deps: $1; as root (or with sudo) run:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  echo "and then this script again." >&2
  exit 1
}
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || instead "not root, and sudo is not installed"
  # sudo may ask for a password only where someone can type it.
  sudo -n true 2>/dev/null || [ -t 0 ] || instead "not root, and sudo needs a password with no terminal to ask on"
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq || instead "apt-get update failed"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" ||
  instead "apt-get install failed"
