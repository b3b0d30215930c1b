#!/usr/bin/env bash
# deb_check.sh BUILD OUTDIR SOURCE PROGRAMS TOOLS LIBDIR: builds the Debian packages
# from the build tree (`cpack -G DEB`), korvalab and python3-korvalab, lists them,
# and checks them as Debian and a school's PC meet them:
#  - their contents as check_tree.sh checks an install (both unpacked, for /usr);
#  - the Python module in python3-korvalab alone, which depends on korvalab of the
#    same version, on the python3 it is built for and on numpy, and recommends
#    matplotlib; the guides and the examples in korvalab's /usr/share/doc;
#  - every ELF file stripped;
#  - Depends names what the programs load at run time: Qt's libraries and libacl (found by
#    dpkg-shlibdeps), its X11 platform plugin and the form font; with only the fonts it
#    brings, a window that names no font gets a proportional one;
#  - a Maintainer with no person's name, the licence (copyright) and a gzipped
#    Debian changelog of this version, a manual page for every command in bin/
#    with its files, environment, exit status and related commands;
#  - lintian reports no errors (where lintian is installed; not for a sanitizer
#    build, KORVA_LINTIAN=0).
# A build without the Python module (a sanitizer build, KORVA_DEB_PYTHON=0) makes
# korvalab alone, and that is checked.
set -uo pipefail
build=$1 out=$2 source=$3
here=$(cd "$(dirname "$0")" && pwd)
failures=0
bad() { echo "deb_check: $*" >&2; failures=$((failures + 1)); }
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/korvalab_*.deb)
python=${KORVA_DEB_PYTHON:-1}
python_deb=
[ "$python" = 1 ] && python_deb=$(ls "$out"/python3-korvalab_*.deb)
dpkg-deb -c "$deb" >"$out/contents.txt"
[ "$python" = 1 ] && dpkg-deb -c "$python_deb" >"$out/python-contents.txt"
dpkg-deb -I "$deb" >"$out/info.txt"
grep -q '^ Package: korvalab$' "$out/info.txt" || { echo "deb_check: not the korvalab package" >&2; exit 1; }
grep -q 'dist-packages/korvalab/' "$out/contents.txt" && bad "korvalab holds the Python module"
version=$(dpkg-deb -f "$deb" Version)
if [ "$python" = 1 ]; then
  grep -q 'dist-packages/korvalab/__init__.py$' "$out/python-contents.txt" || bad "python3-korvalab holds no module"
  grep -vE '/$|dist-packages/korvalab/|/usr/share/doc/python3-korvalab/' "$out/python-contents.txt" |
    grep -q . && bad "python3-korvalab holds more than the module: $(grep -v '/$' "$out/python-contents.txt")"
  python_depends=$(dpkg-deb -f "$python_deb" Depends)
  for needed in "korvalab (= $version)" "python3 (>= " "python3 (<< " python3-numpy; do
    grep -qF "$needed" <<<"$python_depends" || bad "python3-korvalab's Depends does not name $needed: $python_depends"
  done
  [ "$(dpkg-deb -f "$python_deb" Recommends)" = python3-matplotlib ] || bad "python3-korvalab does not recommend matplotlib"
  [ "$(dpkg-deb -f "$python_deb" Section)" = python ] || bad "python3-korvalab is not in section python"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6charts6 libacl1 qt6-qpa-plugins fonts-liberation2; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || bad "Depends does not name $needed: $depends"
done
# The fonts that Depends brings may be all the fonts a PC has (a lean install):
# with them alone, fontconfig's sans font, which a window that names no font
# gets (the recorder's), is a proportional one. With the Liberation fonts alone
# it is Liberation Mono, every label in a typewriter's letters. Checked with
# fontconfig's own rules and only the fonts of those packages, as installed here.
font_check=$out/fonts
mkdir -p "$font_check/cache"
font_dirs=()
for package in $(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ *//; s/[ (].*//' | grep '^fonts-'); do
  if ! dpkg-query -L "$package" >/dev/null 2>&1; then
    bad "cannot check the fonts: $package, which korvalab depends on, is not installed here"
    continue
  fi
  while IFS= read -r dir; do font_dirs+=("$dir"); done < <(dpkg-query -L "$package" | grep -E '\.(ttf|otf)$' | xargs -r -n1 dirname | sort -u)
done
if ! command -v fc-match >/dev/null; then
  bad "cannot check the fonts: no fc-match (scripts/install-deps.sh --package)"
elif [ ${#font_dirs[@]} -gt 0 ]; then
  {
    echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
    printf '<dir>%s</dir>\n' "${font_dirs[@]}"
    echo "<cachedir>$font_check/cache</cachedir>"
    # The rules, not the folders some of them add (the user's fonts, say).
    for rule in /etc/fonts/conf.d/*.conf; do
      grep -q '<dir' "$rule" || echo "<include ignore_missing=\"yes\">$rule</include>"
    done
    echo '</fontconfig>'
  } >"$font_check/fonts.conf"
  sans=$(HOME=$font_check XDG_DATA_HOME=$font_check XDG_CACHE_HOME=$font_check/cache \
    FONTCONFIG_FILE=$font_check/fonts.conf fc-match -f '%{family[0]}|%{spacing}' sans-serif)
  case ${sans#*|} in
    ''|0) ;;
    *) bad "with only the fonts korvalab depends on, a window that names no font gets ${sans%|*}, a fixed-width font: $depends" ;;
  esac
else
  bad "korvalab depends on no font package: $depends"
fi
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "Korvalab developers <korvalab@example.org>" ] || bad "Maintainer is $maintainer"
dpkg-deb -x "$deb" "$out/root"
[ "$python" = 1 ] && dpkg-deb -x "$python_deb" "$out/root"
root=$out/root/usr
"$here/check_tree.sh" "$root" /usr "$build" "$source" "$4" "$5" "$6" || failures=$((failures + 1))

while IFS= read -r -d '' f; do
  [ "$(head -c4 "$f" | od -An -c | tr -d ' ')" = "177ELF" ] || continue
  readelf -S "$f" | grep -qE '\.debug_|\.symtab' && bad "${f#"$out/root"} is not stripped"
done < <(find "$root" -type f -print0)
doc=$root/share/doc/korvalab
grep -q 'GNU General Public License' "$doc/copyright" 2>/dev/null &&
  grep -q '/usr/share/common-licenses/GPL-3' "$doc/copyright" || bad "no GPL-3+ copyright file in $doc"
gzip -t "$doc/changelog.gz" 2>/dev/null && zcat "$doc/changelog.gz" | head -n1 | grep -q "^korvalab ($version) " ||
  bad "no gzipped Debian changelog of korvalab $version in $doc"
for command in "$root"/bin/*; do
  name=$(basename "$command")
  page=$root/share/man/man1/$name.1.gz
  zcat "$page" 2>/dev/null | grep -q "^\.SH NAME" || bad "no manual page for $name"
  for section in FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
    zcat "$page" 2>/dev/null | grep -qE "^\.SH \"?$section\"?$" || bad "$name's manual page has no $section"
  done
done
for guide in teachers install hardware python labs troubleshooting; do
  [ -f "$doc/$guide.md" ] || bad "no guide $guide.md in $doc"
done
for example in plot_light log_temperature step_output; do
  [ -f "$doc/examples/$example.py" ] || bad "no example $example.py in $doc/examples"
done
if [ "$python" = 1 ]; then
  grep -q '/usr/lib/python3/dist-packages/korvalab/_core\.cpython-' "$out/python-contents.txt" ||
    bad "python3-korvalab holds no compiled module"
fi

if [ "${KORVA_LINTIAN:-1}" = 1 ] && command -v lintian >/dev/null; then
  # lintian leaves files of its own in the temporary folder (mldbm-elf-*): it
  # gets one in the output folder.
  mkdir -p "$out/lintian-tmp"
  TMPDIR=$out/lintian-tmp lintian --allow-root "$deb" ${python_deb:+"$python_deb"} >"$out/lintian.txt" 2>&1
  rm -rf "$out/lintian-tmp"
  grep '^E:' "$out/lintian.txt" >&2 && bad "lintian reports errors (all it says: $out/lintian.txt)"
else
  echo "deb_check: lintian not run (not installed, or a sanitizer build)" >"$out/lintian.txt"
fi

if [ "$failures" -gt 0 ]; then
  echo "deb_check: $failures problem(s) in $(basename "$deb")" >&2
  exit 1
fi
echo "deb_check: $(basename "$deb"), $(dpkg-deb -f "$deb" Installed-Size) KiB installed, $(wc -l <"$out/contents.txt") entries (listed in $out/contents.txt)${python_deb:+; $(basename "$python_deb"), $(dpkg-deb -f "$python_deb" Installed-Size) KiB}; lintian: $(grep -c '^[WI]:' "$out/lintian.txt") warnings or notes"
