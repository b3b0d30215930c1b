#!/usr/bin/env bash
# Makes the Debian packages of Korvalab, korvalab and python3-korvalab:
# scripts/package.sh, then `apt install ./build-deb/*korvalab_*.deb`. Installs what building it needs
# (install-deps.sh --package), configures a build of its own for /usr in build-deb/
# (KORVA_DEB_DIR) without the tests and benchmarks, builds it, packs it with CPack
# (stripped, Depends from dpkg-shlibdeps) and checks it with lintian, which must
# report no errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
build=${KORVA_DEB_DIR:-build-deb}
generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()
# Debian's hardening, as a package build of the distribution gets it: stack
# protector, _FORTIFY_SOURCE, read-only relocations bound at start (bindnow).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVA_BUILD_TESTS=OFF -DKORVA_BUILD_BENCH=OFF -DKORVA_FUZZ=OFF -DKORVA_SANITIZE=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, as cmake --build takes it, limits the jobs (a
# shared machine); without it, one a processor.
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
rm -f "$build"/*korvalab_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
debs=("$build"/korvalab_*.deb "$build"/python3-korvalab_*.deb)
for deb in "${debs[@]}"; do
  echo "package.sh: $deb, $(dpkg-deb -f "$deb" Installed-Size) KiB installed"
done
status=0
lintian --allow-root --info "${debs[@]}" >"$build/lintian.txt" 2>&1 || status=$?
cat "$build/lintian.txt"
if grep -q '^E:' "$build/lintian.txt" || [ "$status" -ge 2 ]; then
  echo "package.sh: lintian reports errors" >&2
  exit 1
fi
