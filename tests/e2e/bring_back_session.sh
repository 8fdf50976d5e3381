#!/usr/bin/env bash
# Response and Bars bring their windows back, on a real X server with a
# window manager (run under xvfb-run; openbox gives real minimising and
# stacking): a design calculated, its response window minimised with
# xdotool and then brought back by the Response button, viewable and
# active; behind the results window and brought to the front again; the
# same for the Bar Dimensions window and the Bars button. Exit ends the
# program with exit code 0. Screenshots in the artifacts folder.
#
#   bring_back_session.sh PROGRAM ARTIFACTS_FOLDER
set -euo pipefail

program="$1"
artifacts="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$artifacts"
rm -f "$artifacts"/back-*.png

# shellcheck source=session.sh
. "$here/session.sh"

# Control centres in window coordinates (the stored layouts, 96 dpi).
CALCULATE="102 313"; EXIT="308 316"
RESPONSE_BUTTON="484 496"; BARS_BUTTON="312 496"

# A click into window $1 at ($2, $3). The window manager holds a click
# into a window until it has seen it (it may raise and activate the
# window first), so what the click does comes later, how much later
# depending on the load: each click is followed by a wait for its effect.
# Keys sent meanwhile would overtake it; text is typed without clicks.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Window $1 raised and activated through the window manager, as a click
# on its frame does; returns once it is the active window.
to_front() { xdotool windowactivate "$1"; active "$1"; }

# Waits up to WAIT s until window $1 is viewable ($2 = yes) or not ($2 = no).
viewable() {
  if [ "$2" = yes ]; then waits_for shows "$1"; else waits_for eval "! shows $1"; fi ||
    fail "window $1 viewable is not $2"
}

# Waits up to WAIT s until window $1 is the active one (the window manager
# names it in _NET_ACTIVE_WINDOW once it has given it the focus).
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
active() {
  waits_for is_active "$1" ||
    fail "window $1 is not active (the active one is $(xdotool getactivewindow 2>/dev/null || echo none))"
}

# Waits up to WAIT s until a window manager runs: it names its check
# window on the root window (_NET_SUPPORTING_WM_CHECK) once it manages the
# screen. The program asks at its start what the window manager supports,
# so it must not start before.
manages_screen() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id # 0x'; }
window_manager_running() { waits_for manages_screen || fail "the window manager did not start"; }

step "start the window manager and the program"
openbox &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
window_manager_running
"$program" &
pid=$!
trap 'kill "$pid" "$wm" 2>/dev/null || true' EXIT
input=$(find_window "Design Input")

step "a design calculated"
# Typed as a user tabs through the window: the keys go to the active
# window, and in it from the count, which has the focus first, along the
# tab order: count, ripple, centre frequency, bandwidth, line length,
# spacing, dielectric. Three resonators, f0 100 MHz, 10 MHz wide, 45
# degree lines 12.7 mm between the ground planes, in air.
to_front "$input"
for text in 3 0.1 100 10 45 12.7 1; do
  xdotool key ctrl+a type --delay 15 "$text"
  xdotool key Tab
done
click "$input" $CALCULATE
results=$(find_window "Comb Line Filter Results")

# $1 = the results window's button, $2 = the caption of the window it opens.
bring_back() {
  to_front "$results"   # over the window opened before, so that its buttons show
  click "$results" $1
  local window
  window=$(find_window "$2")
  active "$window"

  xdotool windowminimize "$window"
  viewable "$window" no
  shoot "back-$3-1-minimised"
  click "$results" $1
  viewable "$window" yes
  active "$window"
  shoot "back-$3-2-restored"

  to_front "$results"   # the results window over it
  click "$results" $1
  active "$window"
  shoot "back-$3-3-in-front"
}

step "the response window comes back from minimised and from behind"
bring_back "$RESPONSE_BUTTON" "Frequency Response" response
step "the Bar Dimensions window does the same"
bring_back "$BARS_BUTTON" "Bar Dimensions" bars

step "Exit ends the program"
to_front "$input"
shoot back-exit
click "$input" $EXIT
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end on Exit"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"

echo "1 passed, 0 failed: Response and Bars bring their windows back (screenshots in $artifacts)"
