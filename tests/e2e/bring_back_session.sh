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
CENTRE="236 146"; CALCULATE="102 313"; EXIT="308 316"
RESPONSE_BUTTON="484 496"; BARS_BUTTON="312 496"

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# Window $1 raised and activated through the window manager, as a click
# on its frame does.
to_front() { xdotool windowactivate --sync "$1"; sleep 0.2; }

# Waits up to 30 s until window $1 is viewable ($2 = yes) or not ($2 = no).
viewable() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    if xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; then
      [ "$2" = yes ] && return 0
    else
      [ "$2" = no ] && return 0
    fi
    sleep 0.1
  done
  fail "window $1 viewable is not $2"
}

# Waits up to 30 s until window $1 is the active one.
active() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "window $1 is not active (the active one is $(xdotool getactivewindow 2>/dev/null || echo none))"
}

step "start the window manager and the program"
openbox &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
sleep 0.5
"$program" &
pid=$!
trap 'kill "$pid" "$wm" 2>/dev/null || true' EXIT
input=$(find_window "Design Input")
sleep 0.3

step "a design calculated"
for entry in "236 74:3" "236 122:0.1" "$CENTRE:100" "236 170:10" "236 194:45" "236 218:12.7" "236 242:1"; do
  click "$input" ${entry%%:*}
  xdotool key ctrl+a type --delay 15 "${entry#*:}"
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
  active "$results"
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
active "$input"
shoot back-exit
click "$input" $EXIT
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end on Exit"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"

echo "1 passed, 0 failed: Response and Bars bring their windows back (screenshots in $artifacts)"
