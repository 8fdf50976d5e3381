"""One bar of an exported openEMS script alone in its housing: its resonance.

The bar of line K of the script's model, built as the script builds it
(its housing, the bar, its loading capacitor when asked, by the script's
own add_capacitor), stands alone on the housing's axis with no ports: a
closed PEC box, lossless, which rings at its resonance for ever once
struck (ringdown.py). A soft source across the lower half of the gap, a
quarter of the way up the bar, strikes it with the script's Gaussian
pulse; the voltage from the lower plane to the bar a cell below its tip is
recorded, and its frequencies found after the pulse. The mode nearest the
given centre is the bar's.

    /usr/bin/python3 resonator_check.py SCRIPT.py --line K --centre-mhz F
        [--capacitor] [--mesh coarse|fine] [--threads N] --output OUT.json

writes {"resonance_mhz": ..., "modes_mhz": [...], "cells": ..., "seconds": ...}.
"""
import argparse
import json
import sys
import time

from exported_script import bar_alone, parsed_check
from ringdown import frequencies, ring_bars

# The record after the pulse, in periods of the centre frequency, and the
# pencil's model order (the bar's mode, its harmonics and the box's modes
# within the pulse's band, each a pair of complex exponentials, and room
# for noise).
PERIODS = 40
ORDER = 12


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--line", type=int, required=True)
    parser.add_argument("--centre-mhz", type=float, required=True)
    parser.add_argument("--capacitor", action="store_true")
    args, m = parsed_check(parser)

    started = time.monotonic()
    model, g = bar_alone(m, args.line, args.capacitor, fed=False)
    mesh = m.MESHES[args.mesh]
    centre = args.centre_mhz * m.MHZ

    record, cells, steps = ring_bars(m, model, g, mesh, centre, PERIODS, args.threads, "combline-resonator-")
    modes = frequencies(record, centre, ORDER, 0.5 * centre, 1.5 * centre)
    if not modes:
        print("no mode within half the centre frequency of it")
        return 1
    resonance = min(modes, key=lambda f: abs(f - centre))
    result = {"resonance_mhz": resonance / m.MHZ, "modes_mhz": [f / m.MHZ for f in modes],
              "cells": cells, "steps": steps, "seconds": time.monotonic() - started}
    with open(args.output, "w") as out:
        json.dump(result, out, indent=2)
    print("line %d%s alone in its housing: resonance %.2f MHz (%d cells, %d steps, %.0f s)" % (
        args.line, " with its capacitor" if args.capacitor else "", resonance / m.MHZ, result["cells"], steps,
        result["seconds"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
