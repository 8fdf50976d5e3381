"""One bar of an exported openEMS script alone in its housing: its resonance.

The bar of line K of the script's model, built as the script builds it
(its housing, the bar, its loading capacitor when asked, by the script's
own add_capacitor), stands alone on the housing's axis with no ports: a
closed PEC box, lossless, which rings at its resonance for ever once
struck. A soft source across the lower half of the gap, a quarter of the
way up the bar, strikes it with the script's Gaussian pulse; the voltage
from the lower plane to the bar a cell below its tip is recorded, and
after the pulse its frequencies are found by the matrix pencil method
(Hua and Sarkar, IEEE Trans. ASSP-38, 1990), which resolves a tone of a
few tens of periods far finer than a Fourier transform of the same
record. The mode nearest the given centre is the bar's.

    /usr/bin/python3 resonator_check.py SCRIPT.py --line K --centre-mhz F
        [--capacitor] [--mesh coarse|fine] [--threads N] --output OUT.json

writes {"resonance_mhz": ..., "modes_mhz": [...], "cells": ..., "seconds": ...}.
"""
import argparse
import json
import math
import os
import shutil
import sys
import tempfile
import time

import numpy as np

from exported_script import bar_alone, build_bar, load

# The record after the pulse, in periods of the centre frequency, and the
# pencil's model order (the bar's mode, its harmonics and the box's modes
# within the pulse's band, each a pair of complex exponentials, and room
# for noise).
PERIODS = 40
ORDER = 12
SAMPLES_PER_PERIOD = 8



def pencil(dt, v, order):
    """The frequencies and decay rates of a sum of damped exponentials."""
    rows = len(v) // 3
    hankel = np.array([v[i:i + rows + 1] for i in range(len(v) - rows)])
    _, _, vh = np.linalg.svd(hankel, full_matrices=False)
    basis = vh[:order].conj().T
    poles = np.linalg.eigvals(np.linalg.pinv(basis[:-1]) @ basis[1:])
    return np.angle(poles) / (2 * math.pi * dt), np.log(np.abs(poles)) / dt


def timestep(axes, c0):
    """The Courant limit of the mesh's smallest cells, s."""
    smallest = [float(np.min(np.diff(a))) * 1e-3 for a in axes]
    return 1 / (c0 * math.sqrt(sum(1 / d ** 2 for d in smallest)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("script")
    parser.add_argument("--line", type=int, required=True)
    parser.add_argument("--centre-mhz", type=float, required=True)
    parser.add_argument("--capacitor", action="store_true")
    parser.add_argument("--mesh", default="coarse")
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    m = load(args.script)  # sets numpy's float alias before openEMS loads
    from openEMS.physical_constants import C0

    started = time.monotonic()
    model, g = bar_alone(m, args.line, args.capacitor, fed=False)
    mesh = m.MESHES[args.mesh]
    b = g["b"]
    centre = args.centre_mhz * m.MHZ

    period = 1 / centre
    pulse = 2 * 9 / (2 * math.pi * centre / 2)  # openEMS's Gaussian: 9 / (2 pi fc) either side of its peak
    dt = timestep(m.mesh_lines(g, mesh), C0)
    steps = int(math.ceil((pulse + PERIODS * period) / dt * 1.1))
    fdtd = m.openEMS(NrTS=steps, EndCriteria=1e-30)
    fdtd.SetGaussExcite(centre, centre / 2)
    fdtd.SetBoundaryCond(["PEC"] * 6)
    csx, (x, y, z), tip = build_bar(m, fdtd, model, g, mesh)
    bar = g["lines"][0]
    across = m.nearest(x, bar["centre"])
    struck = m.nearest(y, g["bar"] / 4)
    source = csx.AddExcitation("strike", exc_type=0, exc_val=[0, 0, 1])
    source.AddBox([across, struck, 0], [across, struck, b / 2])
    below_tip = float(y[np.searchsorted(y, tip) - 1])
    probe = csx.AddProbe("tip", p_type=0)
    probe.AddBox([across, below_tip, 0], [across, below_tip, b / 2])

    path = tempfile.mkdtemp(prefix="combline-resonator-")
    here = os.getcwd()
    try:
        fdtd.Run(path, cleanup=True, verbose=0, numThreads=args.threads)
        record = np.loadtxt(os.path.join(path, "tip"), comments="%")
    finally:
        os.chdir(here)
        shutil.rmtree(path, ignore_errors=True)
    t, v = record[:, 0], record[:, 1]
    after = t >= pulse
    step = max(1, int(period / SAMPLES_PER_PERIOD / (t[1] - t[0])))
    frequencies, _ = pencil((t[1] - t[0]) * step, v[after][::step], ORDER)
    modes = sorted(float(f) for f in frequencies if 0.5 * centre < f < 1.5 * centre)
    if not modes:
        print("no mode within half the centre frequency of it")
        return 1
    resonance = min(modes, key=lambda f: abs(f - centre))
    result = {"resonance_mhz": resonance / m.MHZ, "modes_mhz": [f / m.MHZ for f in modes],
              "cells": len(x) * len(y) * len(z), "steps": steps, "seconds": time.monotonic() - started}
    with open(args.output, "w") as out:
        json.dump(result, out, indent=2)
    print("line %d%s alone in its housing: resonance %.2f MHz (%d cells, %d steps, %.0f s)" % (
        args.line, " with its capacitor" if args.capacitor else "", resonance / m.MHZ, result["cells"], steps,
        result["seconds"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
