#!/usr/bin/env bash
# A design file opened as a file manager opens it, on a real X server (run
# under xvfb-run and dbus-run-session): the program started with the file
# on its command line shows the file's nine texts in its inputs (read over
# the accessibility bus, as a screen reader reads them) under a title that
# names the file, and calculates nothing; a file that is no design, or a
# named pipe (which a read would wait on forever), brings up the error box
# naming it over the window, which stays open; Exit ends the program with
# exit code 0.
# Screenshots of every step are kept in the artifacts folder.
#
#   open_file_session.sh PROGRAM ARTIFACTS_FOLDER PYTHON
set -euo pipefail

program="$1"
artifacts="$2"
python="$3"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$artifacts"
rm -f "$artifacts"/open-*.png
work=$(mktemp -d)

# shellcheck source=session.sh
. "$here/session.sh"

# Ends the program with Exit (the layout table's Exit button, 96 dpi).
exit_program() {
  xdotool mousemove --window "$1" 308 316 click 1
  timeout 30 tail --pid="$2" -f /dev/null || fail "the program did not end on Exit"
  local status=0
  wait "$2" || status=$?
  [ "$status" -eq 0 ] || fail "exit code $status"
}

step "start the accessibility bus"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
trap 'kill "$bus" 2>/dev/null || true; rm -rf "$work"' EXIT

# A design whose texts differ from the window's first ones in every input.
cat > "$work/filter.combline" <<'DESIGN'
{"format": "combline-design", "version": 1, "inputs": {"NumElements": "7", "ResponseType": "Tchebyscheff",
 "Ripple": "0.05", "CentreFreq": "1296", "Bandwidth": "40", "LineLength": "42.5", "GPSpacing": "15.9",
 "Dielectric": "1", "Material": "Silver"}}
DESIGN

step "open a design given on the command line"
"$program" "$work/filter.combline" &
pid=$!
trap 'kill "$pid" "$bus" 2>/dev/null || true; rm -rf "$work"' EXIT
input=$(find_window "filter.combline — Design Input")
painted "$input"
shoot open-01-design-opened "$input"
"$python" "$here/read_inputs.py" combline "filter.combline — Design Input" \
  7 Tchebyscheff 0.05 1296 40 42.5 15.9 1 Silver || fail "the inputs do not show the file's texts"
if xdotool search --onlyvisible --name '^Comb Line Filter Results$' >/dev/null 2>&1; then
  fail "opening the file calculated"
fi
exit_program "$input" "$pid"

step "a file that is no design: the error box over the window, which stays"
echo '[1, 2, 3]' > "$work/notes.combline"
"$program" "$work/notes.combline" &
pid=$!
trap 'kill "$pid" "$bus" 2>/dev/null || true; rm -rf "$work"' EXIT
input=$(find_window "Design Input")
box=$(find_window combline)
painted "$box"
shoot open-02-error-box
focused "$box"
xdotool mousemove --window "$box" 20 20 key Return
gone "$box"
xwininfo -id "$input" | grep -q IsViewable || fail "the window went away with the box"
"$python" "$here/read_inputs.py" combline "Design Input" \
  "" "Maximally Flat" "" "" "" "" "" "" Aluminium || fail "the unusable file changed the inputs"
shoot open-03-after-error "$input"
exit_program "$input" "$pid"
trap 'kill "$bus" 2>/dev/null || true; rm -rf "$work"' EXIT

step "a named pipe: refused at once, the error box over the window"
mkfifo "$work/pipe.combline"
"$program" "$work/pipe.combline" &
pid=$!
trap 'kill "$pid" "$bus" 2>/dev/null || true; rm -rf "$work"' EXIT
input=$(find_window "Design Input")
box=$(find_window combline)
painted "$box"
shoot open-04-pipe-refused
focused "$box"
xdotool mousemove --window "$box" 20 20 key Return
gone "$box"
"$python" "$here/read_inputs.py" combline "Design Input" \
  "" "Maximally Flat" "" "" "" "" "" "" Aluminium || fail "the pipe changed the inputs"
exit_program "$input" "$pid"
trap 'kill "$bus" 2>/dev/null || true; rm -rf "$work"' EXIT

echo "1 passed, 0 failed: a design file opened from the command line (screenshots in $artifacts)"
