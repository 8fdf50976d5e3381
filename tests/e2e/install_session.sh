#!/usr/bin/env bash
# Installation as a user does it: `cmake --install` into a fresh prefix,
# then the menu entry checked as a desktop reads it (valid .desktop file,
# its Exec naming the installed program, its icon in the hicolor theme),
# the design files' media type as a desktop's file manager looks it up
# (a *.combline file is application/x-combline-design, opened by the entry),
# and the installed program started from the entry's Exec line on a real
# X server (run under xvfb-run), its window found, Exit clicked, exit code 0.
#
#   install_session.sh BUILD_FOLDER ARTIFACTS_FOLDER
set -euo pipefail

build="$1"
artifacts="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$artifacts"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

# shellcheck source=session.sh
. "$here/session.sh"

cmake --install "$build" --prefix "$prefix" >/dev/null

entry="$prefix/share/applications/combline.desktop"
[ -f "$entry" ] || fail "no menu entry $entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
else
  echo "desktop-file-validate not installed: the entry's syntax is not checked" >&2
fi
grep -qx 'Type=Application' "$entry" || fail "not an application entry"
grep -qx 'Name=Combline' "$entry" || fail "no Name"
grep -qx 'Icon=combline' "$entry" || fail "no Icon=combline"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "$prefix/bin/combline %f" ] || fail "Exec is '$exec_line', not the installed program with its file"
exec_line=${exec_line% %f}  # started from the menu, with no file
[ -x "$exec_line" ] || fail "Exec names no executable"
grep -qx 'MimeType=application/x-combline-design;' "$entry" || fail "the entry opens no design files"
[ -s "$prefix/share/mime/packages/combline.xml" ] || fail "no shared-mime-info package"
if command -v xdg-mime >/dev/null && command -v gio >/dev/null; then
  # Asked as GNOME's file manager asks (xdg-mime through gio), of the
  # database the install rebuilt, with nobody's own settings in the way.
  design=$(mktemp --suffix=.combline)
  echo '{"format": "combline-design", "version": 1, "inputs": {}}' > "$design"
  ask() { XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$prefix/none" \
          XDG_CONFIG_HOME="$prefix/none" xdg-mime query "$@"; }
  type=$(ask filetype "$design")
  rm -f "$design"
  [ "$type" = application/x-combline-design ] || fail "a design file is '$type'"
  opener=$(ask default application/x-combline-design)
  [ "$opener" = combline.desktop ] || fail "design files open with '$opener'"
else
  echo "xdg-mime or gio not installed: the design files' media type is not looked up" >&2
fi
for icon in scalable/apps/combline.svg 48x48/apps/combline.png 128x128/apps/combline.png 256x256/apps/combline.png; do
  [ -s "$prefix/share/icons/hicolor/$icon" ] || fail "no icon $icon"
done

# Started the way the menu starts it.
$exec_line &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$prefix"' EXIT
window=$(find_window "Design Input")
painted "$window"
shoot installed-program "$window"
# The WM_CLASS that StartupWMClass promises.
xprop -id "$window" WM_CLASS | grep -q '"combline", "combline"' || fail "WM_CLASS is $(xprop -id "$window" WM_CLASS)"
xdotool mousemove --window "$window" 308 316 click 1
timeout 30 tail --pid="$pid" -f /dev/null || fail "the installed program did not end on Exit"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status"

echo "1 passed, 0 failed: installation and menu entry"
