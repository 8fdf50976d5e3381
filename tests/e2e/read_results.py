"""Reads the numbers a window of the running program shows, as a screen
reader does, over the accessibility bus (AT-SPI), and compares them with
the expected texts.

    read_results.py PROGRAM_NAME WINDOW_CAPTION 'Caption[|Unit]=Text' ...

Each check names a caption label and the text expected in the value label
that stands to its right on the same row; "|Unit" picks, among rows with
the same caption, the one whose value is followed by that unit label
("Line Length|mm"). Only labels that are showing count. Prints every value
read; exits 1 when one differs or cannot be found.

Over AT-SPI the extents of widgets inside a scroll area come back relative
to the screen even in window coordinates, so the desktop coordinates of
each label are taken and the window's subtracted.
"""
import sys

import pyatspi

from atspi_tree import descendants, read_until, window_of

ROW_TOLERANCE = 3  # pixels: some value labels of the layout table sit 2 px below their captions


def labels_of(program, caption):
    """The showing labels of the window as (text, x, y), or None."""
    window = window_of(program, caption)
    if window is None:
        return None
    wx, wy = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[:2]
    labels = []
    for child in descendants(window, []):
        if child.getRole() != pyatspi.ROLE_LABEL or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        box = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        labels.append((child.name, box.x - wx, box.y - wy))
    return labels


def value_beside(labels, caption, unit):
    for text, x, y in labels:
        if text != caption:
            continue
        row = sorted((lx, ltext) for ltext, lx, ly in labels if abs(ly - y) <= ROW_TOLERANCE and lx > x)
        if not row:
            continue
        if unit is None or (len(row) > 1 and row[1][1] == unit):
            return row[0][1]
    return None


def compare(labels, checks):
    """(where, shown, expected) for each check."""
    found = []
    for check in checks:
        where, _, expected = check.rpartition("=")
        label, _, unit = where.partition("|")
        found.append((where, value_beside(labels, label, unit or None), expected))
    return found


def main():
    program, caption, checks = sys.argv[1], sys.argv[2], sys.argv[3:]
    labels, problem = read_until(lambda: labels_of(program, caption),
                                 lambda reading: all(shown == expected for _, shown, expected in compare(reading, checks)))
    found = compare(labels, checks) if labels else None
    if not labels:
        print(f'FAILED: no window "{caption}" of {program} on the accessibility bus'
              + (f" (last: {problem!r})" if problem else ""), file=sys.stderr)
        return 1
    failures = 0
    for where, shown, expected in found:
        print(f"{where}: {shown!r} (expected {expected!r})")
        if shown != expected:
            failures += 1
    if failures:
        print(f"FAILED: {failures} of the window's numbers differ from those worked out by hand", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
