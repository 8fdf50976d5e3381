"""What the end-to-end readers share: a window of the running program on
the accessibility bus (AT-SPI), the accessible objects inside it, and
reading it until it shows what is expected."""
import time

import pyatspi

# The tree of a window just shown, and the texts in it, reach the bus a
# moment after the window shows -- seconds on a loaded machine: the window
# is read again, 0.25 s apart, until it shows what is expected or WAIT
# seconds have passed. What it showed last is what is reported.
WAIT = 30


def descendants(accessible, found, limit=5000):
    """Every accessible below `accessible`, depth first, at most `limit`."""
    for i in range(accessible.childCount):
        if len(found) >= limit:
            return found
        child = accessible.getChildAtIndex(i)
        if child is not None:
            found.append(child)
            descendants(child, found, limit)
    return found


def window_of(program, caption):
    """The top-level window `caption` of the application `program`, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != program:
            continue
        for window in app:
            if window is not None and window.name == caption:
                return window
    return None


def read_until(read, shows_expected):
    """(the last reading of read(), or None; the last error a reading
    raised, or None): read() again until shows_expected(reading) or WAIT
    seconds have passed."""
    deadline = time.monotonic() + WAIT
    reading = problem = None
    while True:
        try:
            reading = read()
        except Exception as error:  # an object gone or a call timed out on the bus while it was read
            problem = error  # the reading before stands
        if reading and shows_expected(reading):
            return reading, problem
        if time.monotonic() >= deadline:
            return reading, problem
        time.sleep(0.25)
