#!/usr/bin/env bash
# One session as a user has it, on a real X server (run under xvfb-run):
# the real program started, the nine inputs typed and Calculate clicked with
# xdotool, the results window found by its caption, an invalid input's error
# box found by its caption and answered, a renamed copy of the program
# captioning its box with its own name, and Exit ending the program with
# exit code 0. Screenshots of every step are kept in the artifacts folder.
# The numbers of the results window are read as a screen reader reads
# them, over the accessibility bus (read_results.py), and compared with
# values worked out by hand; the caller runs this script inside its own
# session bus (dbus-run-session), on which it starts the accessibility bus.
#
# Without a window manager `xdotool windowactivate` fails, but
# `mousemove --window W X Y click 1` works: a click is the user's way in;
# the program then gives its window the keyboard, and the keys typed go
# there.
#
#   user_session.sh PROGRAM ARTIFACTS_FOLDER PYTHON_WITH_PYATSPI
set -euo pipefail

program="$1"
artifacts="$2"
python="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"
rm -f "$artifacts"/[0-9]*.png

# shellcheck source=session.sh
. "$here/session.sh"

# No window captioned $1 comes up within $2 seconds.
no_window() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    if xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; then
      fail "a window captioned \"$1\" came up"
    fi
    sleep 0.2
  done
}

# A click into window $1 at ($2, $3). A window manager raises the window
# clicked on; without one, raise it the same way first (the results window
# opens over the input window).
click() { xdotool windowraise "$1" mousemove --window "$1" "$2" "$3" click 1; }

# Clicks into the edit at ($2, $3) of window $1, selects its text, types $4.
# The keys wait for the click to have given the window the keyboard: until
# the program has handled it, they would go to the window that had the
# focus before (the results window, or a message box just closed).
type_into() {
  click "$1" "$2" "$3"
  focused "$1"
  xdotool key ctrl+a
  if [ -n "$4" ]; then xdotool type --delay 15 "$4"; else xdotool key Delete; fi
}


# Centres of the controls in window coordinates (the layout table, 96 dpi).
COUNT="236 74"; RESPONSE="240 98"; RIPPLE="236 122"; CENTRE="236 146"; BANDWIDTH="236 170"
LENGTH="236 194"; SPACING="236 218"; DIELECTRIC="236 242"; MATERIAL="240 266"
CALCULATE="102 313"; EXIT="308 316"

enter_design() {
  # $1 = the window; then the nine texts in the window's order
  local w="$1"
  type_into "$w" $COUNT "$2"
  type_into "$w" $RESPONSE "$3"
  type_into "$w" $RIPPLE "$4"
  type_into "$w" $CENTRE "$5"
  type_into "$w" $BANDWIDTH "$6"
  type_into "$w" $LENGTH "$7"
  type_into "$w" $SPACING "$8"
  type_into "$w" $DIELECTRIC "$9"
  type_into "$w" $MATERIAL "${10}"
}

step "start the accessibility bus"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
# Qt offers its widgets to the bus without asking the desktop's settings.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

step "start the program"
"$program" &
pid=$!
trap 'kill "$pid" "$bus" 2>/dev/null || true' EXIT
input=$(find_window "Design Input")
painted "$input"
xwininfo -id "$input" | grep -E 'Absolute upper-left|Width|Height'
shoot 01-started

step "type a design and press Calculate"
# Three resonators, maximally flat (the ripple is not read), f0 100 MHz,
# 10 MHz wide, 45 degree lines 12.7 mm between the ground planes, in air.
enter_design "$input" 3 "Maximally Flat" 0.1 100 10 45 12.7 1 Copper
shoot 02-typed "$input"
click "$input" $CALCULATE
results=$(find_window "Comb Line Filter Results")
# Something was drawn: the window is not one flat colour.
painted "$results"
shoot 03-results
shoot 03-results-window "$results"
no_window combline 1

step "the results window's numbers, read over the accessibility bus"
# Worked out by hand for the design typed above:
# - band: f0 = 100.00 MHz, bandwidth 10.00 MHz, edges f0 -+ 10/2 = 95.00 and
#   105.00 MHz; 3 resonators shown as 3.00.
# - prototype: maximally flat g_k = 2 sin((2k - 1) pi / 2n) with n = 3:
#   2 sin 30 = 1, 2 sin 90 = 2, 2 sin 150 = 1, and g_0 = g_4 = 1.
# - end capacitance Y_a / (2 pi f0 tan theta0), Y_a = 0.0143 S, tan 45 = 1:
#   0.0143 / (2 pi x 1e8) F = 22.759 pF, rounded to 0.1 pF: 22.80.
# - line length: the free-space wavelength c / f0 = 299.8 m MHz / 100 MHz
#   = 2998 mm, and 45 degrees is an eighth of it: 374.75 mm (in air,
#   relative permittivity 1, so no shortening by its square root).
"$python" "$here/read_results.py" combline "Comb Line Filter Results" \
  "Centre Frequency=100.00" "Bandwidth=10.00" "Lower Frequency=95.00" "Upper Frequency=105.00" \
  "Number of Resonators=3.00" "G(0) ==1.00" "G(1) ==1.00" "G(2) ==2.00" "G(3) ==1.00" "G(4) ==1.00" \
  "End capacitance=22.80" "Line Length|Degrees=45.00" "Line Length|mm=374.75" \
  || fail "the results window does not show the numbers worked out by hand"

step "an invalid count: the error box, captioned with the program's title"
type_into "$input" $COUNT "abc"
click "$input" $CALCULATE
box=$(find_window combline)
painted "$box"
shoot 04-error-box
shoot 04-error-box-window "$box"
# OK: Enter presses the box's only button, once the box has the keyboard.
focused "$box"
xdotool mousemove --window "$box" 20 20 key Return
gone "$box"
kill -0 "$pid" || fail "the program ended after the error box"
xwininfo -id "$results" | grep -q IsViewable || fail "the results window went away"

step "the program goes on: a valid design again"
type_into "$input" $COUNT "3"
click "$input" $CALCULATE
sleep 0.5
no_window combline 1
shoot 05-after-error

step "Exit with the results window showing ends the program"
click "$input" $EXIT
status=0
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end on Exit"
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "exit code $status"

step "a renamed copy captions its error box with its own name"
copy_folder=$(mktemp -d)
cp "$program" "$copy_folder/COMBLINE.BIN"
"$copy_folder/COMBLINE.BIN" &
pid=$!
trap 'kill "$pid" "$bus" 2>/dev/null || true; rm -rf "$copy_folder"' EXIT
input=$(find_window "Design Input")
painted "$input"
click "$input" $CALCULATE   # all edits empty
box=$(find_window Combline)
painted "$box"
shoot 06-renamed-error-box "$box"
focused "$box"
xdotool mousemove --window "$box" 20 20 key Return
gone "$box"
click "$input" $EXIT
timeout 30 tail --pid="$pid" -f /dev/null || fail "the renamed program did not end on Exit"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"

echo "1 passed, 0 failed: the user session (screenshots in $artifacts)"
