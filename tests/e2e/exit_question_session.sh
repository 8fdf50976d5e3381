#!/usr/bin/env bash
# Exit's question as a user meets it, on a real X server (run under
# xvfb-run): the program started with a design file on its command line
# names the file in its title; a text typed into it adds the changed
# marker; Exit then asks whether to save, Escape (Cancel) keeps the window
# and the file, and Exit again with Enter (Save, the default) writes the
# typed text into the file and ends the program with exit code 0.
# Screenshots of every step are kept in the artifacts folder.
#
#   exit_question_session.sh PROGRAM ARTIFACTS_FOLDER
set -euo pipefail

program="$1"
artifacts="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$artifacts"
rm -f "$artifacts"/exit-*.png
work=$(mktemp -d)

# shellcheck source=session.sh
. "$here/session.sh"

# Centres of the controls in window coordinates (the stored layout, 96 dpi).
CENTRE="236 146"; EXIT="308 316"

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Waits up to WAIT s until window $1 is captioned $2.
captioned() {
  local deadline=$((SECONDS + WAIT))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ] && return 0
    sleep 0.1
  done
  fail "the title is \"$(xdotool getwindowname "$1" 2>/dev/null)\", not \"$2\""
}

cat > "$work/d5.combline" <<'DESIGN'
{"format": "combline-design", "version": 1, "inputs": {"NumElements": "5", "ResponseType": "Tchebyscheff",
 "Ripple": "0.1", "CentreFreq": "1000", "Bandwidth": "100", "LineLength": "45", "GPSpacing": "10",
 "Dielectric": "1", "Material": "Copper"}}
DESIGN
cp "$work/d5.combline" "$work/original"

step "open a design file given on the command line: its name in the title"
"$program" "$work/d5.combline" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
input=$(find_window "d5.combline — Design Input")
painted "$input"
shoot exit-01-opened "$input"

step "a text typed: the changed marker"
click "$input" $CENTRE
focused "$input"   # the keys go where the click put the keyboard
xdotool key ctrl+a
xdotool type --delay 15 "1296"
captioned "$input" "d5.combline* — Design Input"
shoot exit-02-changed "$input"

step "Exit asks; Escape is Cancel and keeps the window and the file"
click "$input" $EXIT
box=$(find_window combline)
painted "$box"
shoot exit-03-question
focused "$box"
xdotool mousemove --window "$box" 20 20 key Escape
gone "$box"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the program ended on Cancel"
xwininfo -id "$input" | grep -q IsViewable || fail "the window went away on Cancel"
cmp -s "$work/d5.combline" "$work/original" || fail "Cancel changed the file"
shoot exit-04-cancelled "$input"

step "Exit again; Enter is Save: the file holds the typed text and the program ends"
click "$input" $EXIT
box=$(find_window combline)
focused "$box"
xdotool mousemove --window "$box" 20 20 key Return
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end on Save"
status=0
wait "$pid" || status=$?
trap 'rm -rf "$work"' EXIT
[ "$status" -eq 0 ] || fail "exit code $status"
grep -q '"CentreFreq": *"1296"' "$work/d5.combline" || fail "the file was not saved: $(cat "$work/d5.combline")"

echo "1 passed, 0 failed: Exit's question (screenshots in $artifacts)"
