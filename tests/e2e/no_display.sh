#!/usr/bin/env bash
# The program started where there is no display: with DISPLAY,
# WAYLAND_DISPLAY and QT_QPA_PLATFORM unset, and with DISPLAY naming an X
# server that does not exist, a run that would open a window says so in
# one line on standard error and ends with exit code 2, where Qt alone
# aborts (exit code 134); the runs without a window (--version, --help,
# --export) work as they do anywhere.
#
#   no_display.sh PROGRAM
set -euo pipefail

program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
line="combline: no display; to export without a window use --export, see --help"
failures=0

fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# Runs the program without any display in the environment but $1 (a
# DISPLAY=... or nothing), the rest being its arguments; leaves its exit
# code in $status, its output in $work/out and $work/err.
run() {
  local display="$1"
  shift
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE $display \
    "$program" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
}

# Says no display in one line and ends with 2.
expect_no_display() {
  [ "$status" -eq 2 ] || fail "$1: exit code $status, not 2"
  [ "$(cat "$work/err")" = "$line" ] || fail "$1: standard error is '$(cat "$work/err")'"
  [ ! -s "$work/out" ] || fail "$1: wrote to standard output"
}

# An X display number no server listens on, far above those xvfb-run -a
# takes (from 99 up) for the tests that may run beside this one.
free=8765
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

cat > "$work/d.combline" <<'DESIGN'
{"format": "combline-design", "version": 1, "inputs": {"NumElements": "5", "ResponseType": "Tchebyscheff",
 "Ripple": "0.1", "CentreFreq": "1000", "Bandwidth": "100", "LineLength": "45", "GPSpacing": "10",
 "Dielectric": "1", "Material": "Copper"}}
DESIGN

run ""
expect_no_display "no display"
run ""  "$work/d.combline"
expect_no_display "a design file to open, no display"
run "DISPLAY=:$free"
expect_no_display "DISPLAY=:$free naming no server"

run "" --version
[ "$status" -eq 0 ] && grep -q '^combline ' "$work/out" || fail "--version: exit code $status"
run "" --help
[ "$status" -eq 0 ] && grep -q -- '--export' "$work/out" || fail "--help: exit code $status"
run "" --export "$work/cut.csv" "$work/d.combline"
[ "$status" -eq 0 ] && [ -s "$work/cut.csv" ] || fail "--export: exit code $status, $(cat "$work/err")"

[ "$failures" -eq 0 ] || exit 1
echo "6 passed, 0 failed: the program without a display"
