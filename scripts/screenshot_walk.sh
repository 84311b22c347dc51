#!/usr/bin/env bash
# A developer's look at the first club year on a real X display: starts the program on a fresh
# working folder under Xvfb, walks the first steps through the menus with the keyboard (first
# start, member editor, club, tables, dues, lists, statistics, bookkeeping) and saves a screenshot
# of every step as PNG. Not part of the tests: look at the pictures (clipped texts, windows off the
# area, windows left behind).
#   scripts/screenshot_walk.sh [output folder] [WIDTHxHEIGHT]
# Defaults: build/screenshots and 1600x1000 (1366x768 is the smallest screen the forms are made for).
# Installs Xvfb, xdotool and xwd when they are missing (through apt-get, as root or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
size=${2:-1600x1000}

# ImageMagick's converter (another program may go by the name convert).
imagemagick() {
  for c in convert-im6.q16 magick convert; do
    if command -v "$c" >/dev/null && "$c" -version 2>/dev/null | grep -q ImageMagick; then
      echo "$c"
      return
    fi
  done
}
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xwd >/dev/null || need+=(x11-apps)
[ -n "$(imagemagick)" ] || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi
convert=$(imagemagick)

scripts/deps.sh
scripts/configure.sh vareno

mkdir -p "$out"
home=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1

VARENO_HOME=$home VARENO_UPDATE_URL="" QT_QPA_PLATFORM=xcb build/vareno >"$out/program.log" 2>&1 &
program=$!

step=0
# shot <name>: the whole screen as <out>/<nn>-<name>.png
shot() {
  step=$((step + 1))
  sleep "${PAUSE:-1.5}"
  xwd -root -silent | "$convert" xwd:- "png:$out/$(printf %02d "$step")-$1.png"
}
# keys <key>...: typed into the program's topmost window (Xvfb has no window manager to focus it).
keys() {
  local window
  window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | tail -1 || true)
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --delay 150 "$@"
}

# The first start: "Datenbank erfolgreich angelegt." and the start screen.
sleep 4
shot first-start-message
keys Return
shot main-window
keys Escape
shot main-window-idle

# "Daten" > "Mitglied", a new member, its pages by keyboard, Escape.
keys alt+a Return
shot member-editor
keys ctrl+Next
shot member-editor-page-2
keys Escape
shot member-editor-closed

# "Daten" > "Verein": the first club.
keys alt+a Down Return
shot club-form
keys Escape
shot club-form-hidden
keys Escape
shot club-closed

# "Daten" > "Tabellen": the table box.
keys alt+a Down Down Return
shot table-box
keys Escape
shot table-box-closed

# "Beitrag" > "Sollstellung"; Alt+B inside it.
keys alt+b Return
shot sollstellung
keys alt+b
shot sollstellung-alt-b
keys Escape

# "Listen" > "Listen-Assistent", "Statistik" > "Statistik".
keys alt+l Return
shot list-wizard
keys Escape
keys alt+s Return
shot statistics
keys Escape
shot all-closed

echo "Screenshots in $out"
