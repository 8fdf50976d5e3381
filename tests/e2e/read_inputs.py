"""Reads the nine input texts the design input window shows, as a screen
reader does, over the accessibility bus (AT-SPI), and compares them with
the expected texts.

    read_inputs.py PROGRAM_NAME WINDOW_CAPTION TEXT ...

The window's editable texts -- seven edits and the edits of the two
lists -- are taken top to bottom (the layout table puts one control on
each row), so the expected TEXTs follow the window's order: count,
response type, ripple, centre frequency, bandwidth, line length,
spacing, dielectric, material. Prints every text read; exits 1 when one
differs or the window cannot be found.
"""
import sys

import pyatspi

from atspi_tree import descendants, read_until, window_of


def inputs_of(program, caption):
    """The window's editable texts as (y, x, text), top to bottom, or None."""
    window = window_of(program, caption)
    if window is None:
        return None
    texts = []
    for child in descendants(window, []):
        state = child.getState()
        if child.getRole() != pyatspi.ROLE_TEXT or not state.contains(pyatspi.STATE_EDITABLE):
            continue
        if not state.contains(pyatspi.STATE_SHOWING):
            continue
        box = child.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        text = child.queryText()
        texts.append((box.y, box.x, text.getText(0, text.characterCount)))
    return sorted(texts)


def main():
    program, caption, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
    shown, problem = read_until(lambda: inputs_of(program, caption),
                                lambda reading: [text for _, _, text in reading] == expected)
    if not shown:
        print(f'FAILED: no window "{caption}" of {program} on the accessibility bus'
              + (f" (last: {problem!r})" if problem else ""), file=sys.stderr)
        return 1
    texts = [text for _, _, text in shown]
    for i, text in enumerate(texts):
        print(f"input {i + 1}: {text!r}" + (f" (expected {expected[i]!r})" if i < len(expected) else ""))
    if texts != expected:
        print("FAILED: the window does not show the design file's texts", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
