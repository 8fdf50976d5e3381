"""The whole array of an exported openEMS script, no ports: its n modes.

The bars of the script's model and their capacitors, built as the script
builds them, in their housing with no feed pins and no ports: a closed PEC
box, lossless, which rings at the array's n modes for ever once struck
(ringdown.py). A soft source under the first bar strikes it; the voltage
under the first bar's tip, where every mode of a chain of resonators has
its share, is recorded, and its n tones found after the pulse. Without
the feeds the modes are the resonators' tuning and couplings alone: their
mean the tuning, their spread the couplings.

    /usr/bin/python3 array_check.py SCRIPT.py [--mesh coarse|fine]
        [--threads N] --output OUT.json

writes {"modes_mhz": [...], "cells": ..., "steps": ..., "seconds": ...}.
"""
import argparse
import json
import sys
import time

from exported_script import parsed_check, without_ports
from ringdown import frequencies, ring_bars

# The record after the pulse, in periods of the centre frequency: the
# modes of a narrow band lie a few per cent apart, which the pencil
# resolves from some tens of periods.
PERIODS = 60
# The modes sought lie within this fraction of f0.
SPAN_OF_F0 = 0.25


def main():
    parser = argparse.ArgumentParser()
    args, m = parsed_check(parser)

    started = time.monotonic()
    model, g = without_ports(m)
    mesh = m.MESHES[args.mesh]
    n = len(g["lines"])
    centre = model["f0_mhz"] * m.MHZ
    record, cells, steps = ring_bars(m, model, g, mesh, centre, PERIODS, args.threads, "combline-array-")
    # Each mode a pair of exponentials, and as many again for the box's
    # modes and noise.
    modes = frequencies(record, centre, 4 * n + 4, (1 - SPAN_OF_F0) * centre, (1 + SPAN_OF_F0) * centre)
    result = {"modes_mhz": [f / m.MHZ for f in modes], "cells": cells, "steps": steps,
              "seconds": time.monotonic() - started}
    with open(args.output, "w") as out:
        json.dump(result, out, indent=2)
    print("the array of %d without ports: modes %s MHz (%d cells, %d steps, %.0f s)" % (
        n, ", ".join("%.2f" % f for f in result["modes_mhz"]), result["cells"], steps, result["seconds"]))
    return 0 if len(modes) == n else 1


if __name__ == "__main__":
    sys.exit(main())
