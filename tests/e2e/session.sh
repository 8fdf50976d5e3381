# What the end-to-end sessions share, sourced by each: progress lines, the
# failure that ends a session, finding a window by its caption, waiting
# for one to be painted, to have the keyboard or to go, and screenshots
# into "$artifacts".
#
# Every wait is for a condition the session can see (a window mapped, its
# pixels drawn, the input focus on it), up to WAIT seconds: on a loaded
# two-core machine the program, the X server and the tools share the
# processors with a whole test suite, and a window can take seconds where
# it takes milliseconds alone. A fixed pause would be too long alone and
# still too short under load.
#
# The X server is started with -noreset (see CMakeLists.txt): otherwise,
# whenever its last client leaves -- a tool that just asked something, the
# accessibility bus launcher that only sets a property -- it resets, and a
# client connecting at that moment (the program, xdotool) is dropped with
# "cannot open display".

WAIT=30

step() { echo "--- $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

# Runs "$@" every 0.05 s until it succeeds, up to WAIT s; false if it
# never does.
waits_for() {
  local deadline=$((SECONDS + WAIT))
  while [ $SECONDS -lt $deadline ]; do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# The first window whose caption is exactly $1, waiting up to WAIT s. A
# search that ends without a window (xdotool failing to connect, or
# stopped by an X error) is started again until the time is up; its last
# complaint goes into the failure.
find_window() {
  local id="" err left deadline=$((SECONDS + WAIT))
  err=$(mktemp)
  while :; do
    left=$((deadline - SECONDS))
    [ "$left" -gt 0 ] || break
    id=$(timeout "$left" xdotool search --sync --onlyvisible --name "^$1\$" 2>"$err" | head -n 1) || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  local complaint
  complaint=$(tr '\n' ' ' <"$err")
  rm -f "$err"
  [ -n "$id" ] || fail "no window captioned \"$1\" within $WAIT s${complaint:+ (xdotool: $complaint)}"
  echo "$id"
}

# Waits until the window $1 is gone (unmapped or destroyed), up to WAIT s.
shows() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
gone() { waits_for eval "! shows $1" || fail "window $1 is still showing"; }

# Waits until the window $1 has the keyboard (the X input focus), up to
# WAIT s. Without a window manager the program gives the focus itself: to
# a message box once the X server reports it mapped, to a window when it
# is clicked. A key sent before that goes to the window that had the focus.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focused() {
  waits_for has_focus "$1" ||
    fail "window $1 does not get the keyboard (the focus is on $(xdotool getwindowfocus 2>/dev/null || echo none))"
}

# The number of colours window $1 shows now.
colours_of() {
  local colours
  colours=$(import -window "$1" -format %k info: 2>/dev/null) || true
  case "$colours" in ''|*[!0-9]*) echo 0 ;; *) echo "$colours" ;; esac
}

# Waits until the window $1 shows more than 8 colours, up to WAIT s: it has
# been painted, and is not one flat colour, as a window can be between
# being mapped and being drawn.
painted() {
  local deadline=$((SECONDS + WAIT)) colours=0
  while [ $SECONDS -lt $deadline ]; do
    colours=$(colours_of "$1")
    [ "$colours" -gt 8 ] && return 0
    sleep 0.1
  done
  fail "window $1 shows only $colours colours"
}

# A screenshot of window $2 (default: the whole screen) as $artifacts/$1.png.
shoot() { import -window "${2:-root}" "$artifacts/$1.png"; }
