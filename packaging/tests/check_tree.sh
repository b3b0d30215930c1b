#!/usr/bin/env bash
# check_tree.sh ROOT PREFIX BUILD SOURCE PROGRAMS TOOLS LIBDIR: checks an installed
# tree as a user's machine would meet it. ROOT holds the files that run from PREFIX
# (the same folder after `cmake --install --prefix`, /usr for an unpacked package).
# PROGRAMS are ';'-separated lab programs expected in LIBDIR/labs/ (LIBDIR: the
# package's library folder, relative to PREFIX), TOOLS the commands expected in bin/.
#  - every expected program, library, desktop entry and icon is there, and bin/
#    holds only korva-prefixed commands;
#  - the board control's records in share/korvalab/ name the installed control;
#  - every ELF file finds its libraries through RUNPATH ($ORIGIN, never RPATH,
#    never a folder of the build or the source tree), with LD_LIBRARY_PATH unset;
#  - every desktop entry is valid, starts a program of the tree through the
#    launcher, with the program's name as its window class and an action that
#    opens it with the board's panel; the recorder's takes the file clicked and
#    names the session files' type, which the tree's MIME package gives
#    *.korvarec with its icon;
#  - every link of an installed guide to another guide or a picture finds it.
set -uo pipefail
root=$1 prefix=$2 build=$3 source=$4 libdir=$7
IFS=';' read -ra programs <<<"$5"
IFS=';' read -ra tools <<<"$6"
failures=0
bad() { echo "check_tree: $*" >&2; failures=$((failures + 1)); }

for p in "${tools[@]}"; do
  [ -x "$root/bin/$p" ] || bad "bin/$p is missing"
done
for p in "$root"/bin/*; do
  [[ $(basename "$p") == korva* ]] || bad "bin/$(basename "$p") is not a korva-prefixed command"
done
for p in "${programs[@]}"; do
  [ -x "$root/$libdir/labs/$p" ] || bad "$libdir/labs/$p is missing"
done
for lib in libKorvalab.so libkorva_capture.so libKorva_i2c.so libio.so i2c/libKorva_i2c.so i2c/libkorva_i2cdev.so; do
  [ -e "$root/$libdir/$lib" ] || bad "$libdir/$lib is missing"
done
progid=$root/share/korvalab/ProgID/KorvalabOCX.Korva.progid
if [ ! -f "$progid" ]; then
  bad "share/korvalab has no record of the board control"
else
  clsid=$(sed -n 's/^CLSID=//p' "$progid")
  grep -qx "InprocServer=$prefix/$libdir/libKorvalab.so" "$root/share/korvalab/CLSID/$clsid.class" ||
    bad "share/korvalab/CLSID/$clsid.class does not name $prefix/$libdir/libKorvalab.so: $(cat "$root/share/korvalab/CLSID/$clsid.class")"
fi
for p in "${programs[@]}"; do
  [ -f "$root/share/applications/korvalab-$p.desktop" ] || bad "no desktop entry for $p"
done
for size in 16 32 48 64; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/korvalab.png
  if [ ! -f "$icon" ]; then
    bad "icon ${size}x${size} is missing"
  elif [ "$(identify -format '%wx%h' "$icon")" != "${size}x${size}" ]; then
    bad "$icon is $(identify -format '%wx%h' "$icon"), not ${size}x${size}"
  fi
done

elves=0
while IFS= read -r -d '' f; do
  [ "$(head -c4 "$f" | od -An -c | tr -d ' ')" = "177ELF" ] || continue
  elves=$((elves + 1))
  dyn=$(readelf -d "$f" 2>/dev/null)
  grep -q '(RPATH)' <<<"$dyn" && bad "$f has an RPATH (LD_LIBRARY_PATH could not put the virtual board first)"
  runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' <<<"$dyn")
  if [ -n "$runpath" ]; then
    IFS=':' read -ra dirs <<<"$runpath"
    for d in "${dirs[@]}"; do
      case $d in
        '$ORIGIN'*) ;;
        *) bad "$f: RUNPATH entry $d is not relative to the file" ;;
      esac
    done
  fi
  grep -q -F -e "$build" -e "$source" <<<"$runpath" && bad "$f: RUNPATH points into the build or source tree"
  missing=$(env -i PATH=/usr/bin:/bin ldd "$f" 2>&1 | grep 'not found')
  [ -n "$missing" ] && bad "$f: $(echo $missing)"
done < <(find "$root" -type f -print0)
[ "$elves" -gt 0 ] || bad "no programs or libraries under $root"

for entry in "$root"/share/applications/*.desktop; do
  [ -f "$entry" ] || continue
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$entry" 2>&1) || bad "$entry: $out"
  fi
  grep -qx 'Categories=Education;Physics;Electronics;' "$entry" || bad "$entry: not in Education (Physics, Electronics)"
  if command -v desktop-file-validate >/dev/null; then
    said=$(desktop-file-validate "$entry" 2>&1) && [ -z "$said" ] || bad "desktop-file-validate $entry: $said"
  fi
  id=$(basename "$entry" .desktop)
  program=${id#korvalab-}
  if [ "$program" = panel ]; then
    grep -qx 'StartupWMClass=korvasim-panel' "$entry" || bad "$entry: the panel's window class is not korvasim-panel"
  else
    # The recorder is handed the session file clicked.
    file_arg=""
    if [ "$program" = recorder ]; then
      file_arg=" %f"
      grep -qx "MimeType=application/x-korvarec;" "$entry" || bad "$entry: does not open .korvarec files"
    fi
    grep -qx "Exec=$prefix/bin/korvalab --menu $program$file_arg" "$entry" ||
      bad "$entry: does not open $program through korvalab"
    grep -qx "StartupWMClass=$program" "$entry" || bad "$entry: its window class is not $program"
    grep -qx "Actions=panel;" "$entry" && grep -qx "Exec=$prefix/bin/korvalab --menu --virtual $program$file_arg" "$entry" ||
      bad "$entry: no action that opens $program with the board's panel"
  fi
  while IFS= read -r exec_line; do
    eval "command=($exec_line)"
    for arg in "${command[@]}"; do
      case $arg in
        /*)
          [[ $arg == "$prefix"/* ]] || bad "$entry: $arg is outside $prefix"
          [ -x "$root${arg#"$prefix"}" ] || bad "$entry: $arg is not a program of the tree"
          ;;
      esac
    done
  done < <(sed -n 's/^Exec=//p' "$entry")
done

# The session files' type, as the desktop's MIME database is built from the tree.
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
if [ ! -f "$root/share/mime/packages/korvalab.xml" ]; then
  bad "share/mime/packages/korvalab.xml is missing"
elif command -v update-mime-database >/dev/null; then
  mkdir -p "$mime/packages" && cp "$root/share/mime/packages/korvalab.xml" "$mime/packages/"
  said=$(update-mime-database "$mime" 2>&1) || bad "update-mime-database: $said"
  grep -qx 'application/x-korvarec:\*\.korvarec' "$mime/globs" ||
    bad "the MIME package does not give *.korvarec a type: $(cat "$mime/globs" 2>/dev/null)"
  grep -qx 'application/x-korvarec:application-x-korvarec' "$mime/icons" || bad "the session files' type has no icon"
fi
for size in 16 32 48 64; do
  [ -f "$root/share/icons/hicolor/${size}x${size}/mimetypes/application-x-korvarec.png" ] ||
    bad "the session files' icon ${size}x${size} is missing"
done

# Each guide's links to another guide or a picture, as a reader of the installed
# folder follows them.
docs=$root/share/doc/korvalab
for guide in "$docs"/*.md; do
  [ -f "$guide" ] || { bad "no guides in $docs"; break; }
  while IFS= read -r target; do
    target=${target%%#*}
    [ -z "$target" ] && continue
    [ -e "$docs/$target" ] || bad "$(basename "$guide") links to $target, which is not installed"
  done < <(grep -o '](\([^)]*\))' "$guide" | sed 's/^](//; s/)$//' | grep -v -E '^[a-z]+:|^/|^#')
done

if [ "$failures" -gt 0 ]; then
  echo "check_tree: $failures problem(s) in $root" >&2
  exit 1
fi
echo "check_tree: $root is complete ($elves ELF files, RUNPATHs and desktop entries fine)"
