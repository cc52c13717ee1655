#!/usr/bin/env bash
# Makes the screenshots of docs/screenshots/ from the real program in a virtual X server (Xvfb):
# the main window while typing, the red box of a wrong key, the settings, the results and the
# About dialog. Needs a build (the program and vetrink-slovnik) and xvfb, xdotool and imagemagick.
#   tools/make_screenshots.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out="$top/docs/screenshots"
mkdir -p "$out"

work=$(mktemp -d)
server=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server picks a free display and writes its number once it is ready.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -nolisten tcp -noreset -screen 0 1024x768x24 2>"$work/xvfb.log" &
server=$!
read -r -t 30 -u "$display_fd" number
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb

# One phrase of 37 letters as the only word: every template line is that phrase, so the typist
# below knows what to type. One line makes an exercise, so the results follow it.
line='Rýchla líška skáče ponad lenivého psa'
printf '%s\n' "$line" | "$build/bin/vetrink-slovnik" -o "$work/slovnik.sk" - >/dev/null
cp "$build/bin/vetrink" "$work/vetrink"
printf '[Settings]\r\nLines=1\r\nCase=1\r\n' >"$work/vetrink.ini"
# The error sound goes nowhere.
export ALSA_CONFIG_PATH="$top/tests/data/alsa/asound.conf"
unset VETRINK_ALSA_DEVICE

(cd "$work" && exec ./vetrink >"$work/program.log" 2>&1) &
program=$!

window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
shoot() { import -window "$1" "$out/$2"; }
# Clicks at a point given relative to a window's top left corner.
click_in() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

main=$(window Vetrink)
xdotool windowfocus --sync "$main"
sleep 0.5
# A typist at about 300 strokes a minute (xdotool waits half the delay after a press, half
# after a release).
xdotool type --delay 400 "${line:0:19}"
sleep 1.2
shoot "$main" main-window.png
xdotool type --delay 400 "x"
sleep 0.5
shoot "$main" error.png
xdotool key BackSpace

xdotool key F4
settings=$(window Nastavenia)
sleep 0.5
shoot "$settings" settings.png
click_in "$settings" 101 164 # OK: 64, 152, 75 x 25
xdotool windowfocus --sync "$main"

xdotool type --delay 400 "${line:19}"
results=$(window Výsledky)
sleep 0.5
shoot "$results" results.png
click_in "$results" 117 156 # OK: 80, 144, 75 x 25

# Without a window manager the keyboard goes where a window asks for it.
xdotool windowfocus --sync "$main"
xdotool key ctrl+a
about=$(window 'O programe\.\.\.')
sleep 0.5
shoot "$about" about.png
click_in "$about" 196 122 # OK: 168, 112, 57 x 20

# "Súbor", then its last command, "Skončiť".
click_in "$main" 20 8
xdotool key --delay 100 Up Return
wait "$program"
program=
ls "$out"
