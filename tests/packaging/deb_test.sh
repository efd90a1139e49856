#!/usr/bin/env bash
# Makes the launcher's package with cpack and checks it as apt would see it:
# its control data (name, version, declared dependencies), its files (the
# program, the wrapper, the desktop entry, the icon, nothing of the runtime's
# development files), and that the wrapper starts the program in the course
# folder it is given.
#   deb_test.sh <build folder> <work folder> <version>
set -uo pipefail
BUILD="$1"
WORK="$2"
VERSION="$3"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$WORK"
mkdir -p "$WORK"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack failed"; }
ARCH=$(dpkg --print-architecture)
DEB="$WORK/korva_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || { ls "$WORK"; fail "no package $DEB"; }

INFO=$(dpkg-deb --info "$DEB") || fail "dpkg-deb --info failed"
field() { dpkg-deb --field "$DEB" "$1"; }
[ "$(field Package)" = korva ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "version: $(field Version)"
[ "$(field Architecture)" = "$ARCH" ] || fail "architecture: $(field Architecture)"
DEPENDS=$(field Depends)
# Found by dpkg-shlibdeps from the program's libraries, and declared.
for dep in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 libglib2.0-0 xdg-utils shared-mime-info; do
  tr -d ' ' <<<"$DEPENDS" | tr ',' '\n' | sed 's/(.*//' | grep -qxF "$dep" || fail "Depends lacks $dep: $DEPENDS"
done
grep -q zenity <<<"$(field Recommends)" || fail "Recommends lacks zenity"
grep -q "^ Description: " <<<"$INFO" || fail "no description"

CONTENTS=$(dpkg-deb --contents "$DEB") || fail "dpkg-deb --contents failed"
has() {  # has <mode> <path>
  grep -Eq "^$1 .* \./$2\$" <<<"$CONTENTS" || fail "package lacks $2 ($1): $CONTENTS"
}
has -rwxr-xr-x usr/bin/korva
has -rwxr-xr-x usr/bin/korva-course
has -rw-r--r-- usr/share/applications/korva.desktop
has -rw-r--r-- usr/share/icons/hicolor/scalable/apps/korva.svg
if grep -Eq '\./usr/(include|lib)/|rv_trace_gen' <<<"$CONTENTS"; then
  fail "the runtime's development files are in the package: $CONTENTS"
fi

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x failed"
DESKTOP="$ROOT/usr/share/applications/korva.desktop"
grep -qx 'Exec=korva-course %f' "$DESKTOP" || fail "desktop entry does not start the wrapper"
grep -qx 'Icon=korva' "$DESKTOP" || fail "desktop entry names another icon"
grep -qx 'Type=Application' "$DESKTOP" || fail "desktop entry is not an application"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$DESKTOP" || fail "desktop entry is not valid"
fi

# The wrapper, with a stand-in for the program that reports where it runs.
printf '#!/bin/sh\npwd > "%s/ran_in"\n' "$WORK" >"$ROOT/usr/bin/korva"
WRAPPER="$ROOT/usr/bin/korva-course"
COURSE="$WORK/Lessons with spaces"
mkdir -p "$COURSE" "$WORK/home/Curso" "$WORK/empty_home"
"$WRAPPER" "$COURSE" || fail "the wrapper failed with a folder argument"
[ "$(cat "$WORK/ran_in")" = "$COURSE" ] || fail "ran in $(cat "$WORK/ran_in"), not in $COURSE"
rm -f "$WORK/ran_in"
HOME="$WORK/home" "$WRAPPER" || fail "the wrapper failed with ~/Curso"
[ "$(cat "$WORK/ran_in")" = "$WORK/home/Curso" ] || fail "ran in $(cat "$WORK/ran_in"), not in ~/Curso"
rm -f "$WORK/ran_in"
# A folder that is not there: an error, and the program is not started.
"$WRAPPER" "$WORK/missing" 2>/dev/null && fail "the wrapper accepted a missing folder"
[ ! -e "$WORK/ran_in" ] || fail "the program was started without its course folder"
# No argument, no ~/Curso and no folder chooser: an error that says what to do.
if ! command -v zenity >/dev/null; then
  OUT=$(HOME="$WORK/empty_home" "$WRAPPER" 2>&1) && fail "the wrapper started without a folder"
  grep -q "korva-course ~/Curso" <<<"$OUT" || fail "no hint: $OUT"
  [ ! -e "$WORK/ran_in" ] || fail "the program was started without its course folder"
fi
echo "package $(basename "$DEB"): control data, files, desktop entry and wrapper checked"
