#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program headless on a fresh
# working folder. The installed share folder gets a file of its own that the source tree lacks:
# finding it in the working folder shows that the program took its shipped files from the
# installation, not from the source tree it was built from.
#   install_test.sh <build folder> <cmake>
set -eu
build=$1
cmake=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr

"$cmake" --install "$build" --prefix "$prefix" >"$root/install.log"

for file in bin/vareno share/applications/vareno.desktop share/icons/hicolor/scalable/apps/vareno.svg \
            share/vareno/tblsys/VERSION share/vareno/graphics/vareno.png share/vareno/graphics/bitmaps/close.bmp; do
  if [ ! -f "$prefix/$file" ]; then
    echo "not installed: $file"
    exit 1
  fi
done
if [ -e "$prefix/share/vareno/README.md" ] || [ -e "$prefix/share/vareno/graphics/README.md" ]; then
  echo "README.md of the source tree installed"
  exit 1
fi
desktop=$prefix/share/applications/vareno.desktop
for line in 'Type=Application' 'Exec=vareno' 'Icon=vareno' 'Categories=Office;'; do
  if ! grep -qx "$line" "$desktop"; then
    echo "desktop entry lacks: $line"
    exit 1
  fi
done
grep -q '^Name=.*Mitgliederverwaltung' "$desktop" || { echo "desktop entry lacks its German name"; exit 1; }
grep -q '^Comment=.*Schützenvereine' "$desktop" || { echo "desktop entry lacks its German comment"; exit 1; }

echo "nur in der Installation" >"$prefix/share/vareno/Help/installiert.txt"
home=$root/home
status=0
env VARENO_HEADLESS=1 VARENO_HOME="$home" VARENO_UPDATE_URL= QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/vareno" 2>"$root/stderr.log" || status=$?
if [ "$status" -ne 0 ]; then
  echo "installed program ended with $status"
  cat "$root/stderr.log"
  exit 1
fi
if [ ! -f "$home/Help/installiert.txt" ] || [ ! -f "$home/Daten9999/mv9999.dbc" ]; then
  echo "the installed program did not make its working folder from the installed files"
  cat "$root/stderr.log"
  exit 1
fi
echo ok
