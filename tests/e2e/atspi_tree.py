"""What the end-to-end readers share: a window of the running program on
the accessibility bus (AT-SPI) and the accessible objects inside it."""
import pyatspi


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
