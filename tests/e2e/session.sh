# What the end-to-end sessions share, sourced by each: progress lines, the
# failure that ends a session, finding a window by its caption, waiting
# for one to go, and screenshots into "$artifacts".

step() { echo "--- $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

# The first window whose caption is exactly $1, waiting up to 30 s.
find_window() {
  local id
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || fail "no window captioned \"$1\""
  echo "$id"
}

# Waits until the window $1 is gone (unmapped or destroyed), up to 30 s.
gone() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  fail "window $1 is still showing"
}

# A screenshot of window $2 (default: the whole screen) as $artifacts/$1.png.
shoot() { import -window "${2:-root}" "$artifacts/$1.png"; }
