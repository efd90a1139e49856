#!/usr/bin/env bash
# Makes the launcher's package with cpack and checks it as apt would see it:
# its control data (name, version, declared dependencies), its files (the
# program, the wrapper, the desktop entry, the icon, the sample course,
# nothing of the runtime's development files), and where the wrapper starts
# the program: in the course folder it is given, in ~/Curso, or on the sample
# course, after offering to copy it to ~/Curso.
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
# The sample course, readable by everyone, writable by no user.
for f in Logo.bmp "Sum\xC3\xA1rio.pps" "Sum\xC3\xA1rio.ppt" Aula_01.pps Aula_01.ppt Aula_15.pps Aula_15.ppt README.md; do
  has -rw-r--r-- "usr/share/korva/curso/$(printf "%b" "$f")"
done
has drwxr-xr-x usr/share/korva/curso/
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
# The messages speak Portuguese, or English under another language.
OUT=$(LANG=pt_BR.UTF-8 "$WRAPPER" "$WORK/missing" 2>&1)
grep -q "korva-course: não foi possível entrar na pasta do curso $WORK/missing" <<<"$OUT" || fail "message: $OUT"
OUT=$(LC_ALL=en_US.UTF-8 "$WRAPPER" "$WORK/missing" 2>&1)
grep -q "korva-course: cannot enter the course folder $WORK/missing" <<<"$OUT" || fail "message: $OUT"

# No argument and no ~/Curso: the installed sample course.
SAMPLE=$(cd "$ROOT/usr/share/korva/curso" && pwd)
# Without a dialog: started on the sample as it is, and told so.
OUT=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/empty_home" LANG=pt_BR.UTF-8 "$WRAPPER" 2>&1) ||
  fail "the wrapper failed without a folder: $OUT"
[ "$(cat "$WORK/ran_in")" = "$SAMPLE" ] || fail "ran in $(cat "$WORK/ran_in"), not in the sample $SAMPLE"
grep -q "abrindo o curso de exemplo instalado em $SAMPLE" <<<"$OUT" || fail "not told: $OUT"
[ ! -e "$WORK/empty_home/Curso" ] || fail "~/Curso was made without asking"
rm -f "$WORK/ran_in"
# With a dialog: zenity (a stand-in that notes its arguments and answers as
# told) offers to copy the sample to ~/Curso.
mkdir -p "$WORK/dialog"
cat >"$WORK/dialog/zenity" <<ZEN
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/zenity_args"
exit \$(cat "$WORK/zenity_answer")
ZEN
chmod +x "$WORK/dialog/zenity"
for answer in 0 1 5; do  # Copy; open without copying; the dialog closed by a time-out
  rm -rf "$WORK/dialog_home" "$WORK/ran_in"
  mkdir -p "$WORK/dialog_home"
  echo "$answer" >"$WORK/zenity_answer"
  DISPLAY=:99 PATH="$WORK/dialog:$PATH" HOME="$WORK/dialog_home" LANG=pt_BR.UTF-8 "$WRAPPER" 2>/dev/null ||
    fail "the wrapper failed after the dialog's answer $answer"
  grep -qx -- "--question" "$WORK/zenity_args" || fail "no question asked: $(cat "$WORK/zenity_args")"
  grep -qx -- "--ok-label=Copiar" "$WORK/zenity_args" || fail "the offer is not to copy: $(cat "$WORK/zenity_args")"
  if [ "$answer" = 0 ]; then
    [ "$(cat "$WORK/ran_in")" = "$WORK/dialog_home/Curso" ] || fail "ran in $(cat "$WORK/ran_in") after the copy"
    cmp -s "$SAMPLE/Logo.bmp" "$WORK/dialog_home/Curso/Logo.bmp" || fail "the copy lacks the logo"
    [ "$(ls "$WORK/dialog_home/Curso" | wc -l)" = "$(ls "$SAMPLE" | wc -l)" ] || fail "the copy is incomplete"
    touch "$WORK/dialog_home/Curso/Aula_16.pps" || fail "the copy in ~/Curso cannot take new files"
    [ -w "$WORK/dialog_home/Curso/Aula_01.pps" ] || fail "the copied lessons cannot be replaced"
  else
    [ "$(cat "$WORK/ran_in")" = "$SAMPLE" ] || fail "ran in $(cat "$WORK/ran_in"), not in the sample (answer $answer)"
    [ ! -e "$WORK/dialog_home/Curso" ] || fail "copied although not asked to (answer $answer)"
  fi
done
rm -f "$WORK/ran_in"
# No argument, no ~/Curso and no sample beside the wrapper: an error that
# says what to do.
mkdir -p "$WORK/bare/bin"
cp "$WRAPPER" "$ROOT/usr/bin/korva" "$WORK/bare/bin/"
OUT=$(HOME="$WORK/empty_home" "$WORK/bare/bin/korva-course" 2>&1) && fail "the wrapper started without a folder"
grep -q "korva-course ~/Curso" <<<"$OUT" || fail "no hint: $OUT"
[ ! -e "$WORK/ran_in" ] || fail "the program was started without its course folder"
echo "package $(basename "$DEB"): control data, files, desktop entry and wrapper checked"
