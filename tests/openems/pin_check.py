"""The feed pin of an exported openEMS script against the closed form.

A round pin of diameter d on the axis of a square PEC box of side a, fed
by the script's own feed (add_feed: the 50 ohm lumped port in the script's
gap at the lower wall, the pin drawn as the script draws it) and
short-circuited at the upper wall h above: a coaxial stub of the square
coax, whose characteristic impedance is 60 ln(1.0787 a / d) ohm in air
(a round inner conductor in a square outer one; Wheeler, within 0.1 % for
d / a below 0.5). Its input impedance is j Z0 tan(beta h): the script's
pin must give the inductance Z0 tan(beta h) / omega.

    /usr/bin/python3 pin_check.py SCRIPT.py [--mesh coarse|fine]

prints the pin's inductance in openEMS, the closed form's and their ratio,
and exits 1 when they differ by more than the tolerance (3 %).
"""
import argparse
import math
import sys

import numpy as np

from exported_script import load, run_in_folder

TOLERANCE = 0.03



def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("script")
    parser.add_argument("--mesh", default="coarse")
    args = parser.parse_args()
    m = load(args.script)  # sets numpy's float alias before openEMS loads
    from openEMS.physical_constants import C0
    mesh = m.MESHES[args.mesh]
    b = m.MODEL["b_mm"]
    d = m.MODEL["pin_diameter_mm"]
    h_edge = mesh["edge_of_b"] * b
    side = 4 * d
    height = b / 2  # the pin's length in the filter
    r = m.PIN_DRAWN_WIDER * d / 2
    centre = side / 2
    gap = m.PORT_GAP_OF_B * b

    fdtd = m.openEMS(NrTS=200000, EndCriteria=1e-5)
    fdtd.SetGaussExcite(1e9, 1e9)
    fdtd.SetBoundaryCond(["PEC"] * 6)
    csx = m.ContinuousStructure()
    fdtd.SetCSX(csx)
    grid = csx.GetGrid()
    grid.SetDeltaUnit(m.MM)
    across = m.unique([0.0, side] + m.pin_lines(centre, r), h_edge / 10)
    lines = np.array(m.SmoothMeshLines(across, h_edge * 2, mesh["ratio"]))
    grid.SetLines("x", lines)
    grid.SetLines("y", lines)
    z = np.array(m.SmoothMeshLines([0.0, gap, height], h_edge * 2, mesh["ratio"]))
    grid.SetLines("z", z)
    pins = csx.AddMetal("pins")
    port = m.add_feed(fdtd, pins, 1, centre, centre, float(z[1]), height, r, True)

    f = np.linspace(0.2e9, 1.0e9, 5)
    run_in_folder(fdtd, "combline-pin-", lambda path: port.CalcPort(path, f))
    z_in = port.uf_tot / port.if_tot
    omega = 2 * math.pi * f
    beta = omega / C0
    z0 = 60 * math.log(1.0787 * side / d)
    closed = z0 * np.tan(beta * height * m.MM) / omega
    measured = np.imag(z_in) / omega
    worst = float(np.max(np.abs(measured / closed - 1)))
    for fi, lm, lc in zip(f, measured, closed):
        print("%.0f MHz: pin %.4f nH, closed form %.4f nH, ratio %.4f" % (fi / 1e6, lm * 1e9, lc * 1e9, lm / lc))
    return 0 if worst <= TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main())
