"""The feed pin of an exported openEMS script in place: its inductance.

The bar of line K of the script's model, with its capacitor, stands alone
in its housing (its side walls two clearances from the bar's edges, as in
the script), fed by the script's own pin and 50 ohm port at the height of
the model's input port. openEMS gives S11 at the port. The bar itself is
the shorted line of the program's admittance y, loaded at its open end by
its capacitor and tip; the port sees it through the pin. The pin's
inductance L, with a small change dC of the tip's loading (the capacitor's
own fringe, which the bar alone shows beside the program's open end), is
the pair whose circuit comes nearest openEMS's S11, complex, over
f0 +- 10 % (Gauss-Newton on the residuals, from the program's pin).

    /usr/bin/python3 feed_check.py SCRIPT.py --line K --admittance Y --tip-pf T
        --pin-nh L0 [--mesh coarse|fine] [--threads N] --output OUT.json

writes {"pin_nh": ..., "tip_change_pf": ..., "rms": ..., "seconds": ...}.
"""
import argparse
import json
import math
import sys
import time

import numpy as np

from exported_script import bar_alone, build_bars, parsed_check, run_in_folder

SWEEP = 0.1  # of f0, either side
POINTS = 801
STEPS = 20


def circuit_s11(f, y0, length_mm, tap_mm, load_f, pin_h, c0):
    """S11 of the port through the pin at the tap of a shorted line."""
    omega = 2 * math.pi * f
    beta = omega / c0
    to_short = -1j * y0 / np.tan(beta * tap_mm * 1e-3)
    t = np.tan(beta * (length_mm - tap_mm) * 1e-3)
    end = 1j * omega * load_f
    to_end = y0 * (end + 1j * y0 * t) / (y0 + 1j * end * t)
    z = 1 / (to_short + to_end) + 1j * omega * pin_h
    return (z - 50) / (z + 50)


def fit(f, measured, y0, length_mm, tap_mm, load_f, pin_h, c0):
    """(L, dC) nearest the measured S11, and the rms of what is left."""
    p = np.array([pin_h, 0.0])
    scale = np.array([1e-9, 1e-12])

    def residual(q):
        s = circuit_s11(f, y0, length_mm, tap_mm, load_f + q[1], q[0], c0) - measured
        return np.concatenate([s.real, s.imag])

    for _ in range(STEPS):
        r = residual(p)
        jacobian = np.empty((len(r), 2))
        for k in range(2):
            step = np.zeros(2)
            step[k] = 1e-4 * scale[k]
            jacobian[:, k] = (residual(p + step) - r) / step[k]
        p = p - np.linalg.lstsq(jacobian, r, rcond=None)[0]
    return p[0], p[1], float(np.sqrt(np.mean(residual(p) ** 2)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--line", type=int, required=True)
    parser.add_argument("--admittance", type=float, required=True, help="the line's admittance, S")
    parser.add_argument("--tip-pf", type=float, required=True, help="the open end's own capacitance, pF")
    parser.add_argument("--pin-nh", type=float, required=True, help="the program's pin, the fit's start")
    args, m = parsed_check(parser)
    from openEMS.physical_constants import C0

    started = time.monotonic()
    model, g = bar_alone(m, args.line, capacitor=True, fed=True)
    tap = model["port_in"]["height_mm"]
    line = model["lines"][0]
    mesh = m.MESHES[args.mesh]
    b = g["b"]
    f0 = model["f0_mhz"] * m.MHZ

    fdtd = m.openEMS(NrTS=m.MAX_TIMESTEPS, EndCriteria=10 ** (mesh["end_db"] / 10))
    fdtd.SetGaussExcite(f0, f0 / 2)
    fdtd.SetBoundaryCond(["PEC"] * 6)
    csx, (x, y, z), tip = build_bars(m, fdtd, model, g, mesh)
    pins = csx.AddMetal("pins")
    gap = m.nearest(z, m.PORT_GAP_OF_B * b)
    port = m.add_feed(fdtd, pins, 1, g["ports"][0]["x"], g["ports"][0]["y"], gap, b / 2, g["pin_r"], True)

    f = np.linspace((1 - SWEEP) * f0, (1 + SWEEP) * f0, POINTS)
    run_in_folder(fdtd, "combline-feed-", lambda path: port.CalcPort(path, f), args.threads)
    measured = port.uf_ref / port.uf_inc
    light = C0 / math.sqrt(model["dielectric"])
    load_f = (line["capacitor_pf"] + args.tip_pf) * 1e-12
    pin, change, rms = fit(f, measured, args.admittance, model["bar_length_mm"], tap, load_f, args.pin_nh * 1e-9, light)
    result = {"pin_nh": pin * 1e9, "tip_change_pf": change * 1e12, "rms": rms, "seconds": time.monotonic() - started}
    with open(args.output, "w") as out:
        json.dump(result, out, indent=2)
    print("pin in place: %.3f nH (the program's %.3f nH), the open end's loading %+.4f pF, rms %.4f, %.0f s" % (
        pin * 1e9, args.pin_nh, change * 1e12, rms, result["seconds"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
