
import argparse
import json
import math
import os
import shutil
import sys
import tempfile
import time

import numpy as np

# openEMS 0.0.35's ports call np.float, which numpy 1.24 removed.
np.float = float

from CSXCAD import ContinuousStructure  # noqa: E402
from CSXCAD.SmoothMeshLines import SmoothMeshLines  # noqa: E402
from openEMS import openEMS  # noqa: E402
from openEMS.physical_constants import EPS0  # noqa: E402

MM = 1e-3
MHZ = 1e6
PORT_OHMS = 50.0
# A round pin is drawn as a stepped cylinder: drawn at its true radius it
# comes out about 5 % more inductive than a round pin, drawn 6 % wider it
# matches the closed form of a pin in a square box.
PIN_DRAWN_WIDER = 1.06
PIN_CELLS_ACROSS = 6
# The lumped port fills a gap under the pin, and the vacuum of the gap's
# cells, eps0 times the port's cross-section over the gap, stands across
# the 50 ohms: a connector's coaxial line has no such capacitance. In a
# gap of one edge cell it is 0.13 pF under a 1.27 mm pin on the fine mesh
# of a 10 mm housing (its susceptance 6 % of the port's conductance at
# 2 GHz, 27 % at 4 GHz in a 6 mm housing): the 3-D bands came out 1 to 4 %
# narrower than the same filters' in a gap of b / 10, where it is a tenth
# as large. The port's current rises through the gap under the pin's
# cross-section as the pin's own would: the pin keeps its inductance.
PORT_GAP_OF_B = 0.1
# Edge cell (third rule), largest cell, grading ratio and the energy at
# which a run ends, per mesh. Three tapped resonators at 2 GHz in a 10 mm
# housing land 0.41 % high on the coarse mesh and 0.11 % low on the finer
# one: the finer mesh is the converged figure, within about 0.1 % (the
# coarse one reads resonances 0.4 to 0.5 % high, the fine one 0.1 %).
MESHES = {
    "coarse": {"edge_of_b": 1 / 40, "largest_of_b": 1 / 8, "ratio": 1.4, "end_db": -40},
    "fine": {"edge_of_b": 1 / 80, "largest_of_b": 1 / 16, "ratio": 1.3, "end_db": -50},
    "finer": {"edge_of_b": 1 / 160, "largest_of_b": 1 / 32, "ratio": 1.25, "end_db": -50},
}
# The capacitors' construction comes with the model (capacitor_depth_mm,
# and each line's capacitor_inset_mm), as the program designs them: across
# the gap at the tip, b / 40 deep along the bar under and over its tip, set
# in by b / 10 from each edge of the bar (at most a quarter of its width). The depth is
# the same on every mesh (one edge cell of the coarse one), so that meshes
# converge on one capacitor: a capacitor that fills the gap at the tip
# holds the lines' field there, and a thinner one facing the tip's edge,
# whose field is singular, holds more of it. Set in, it does not face its
# neighbour's across the gap between the bars (as wide as its bar, a
# capacitor of its own between the tips, 0.05 pF across a gap of b / 25,
# which no capacitor fitted at a tip has).
MAX_TIMESTEPS = 2000000
SWEEP_POINTS = 1201
# The sweep: f0 +- 3 bandwidths, and at least +- 10 % of f0, so that a
# filter that lands off its band is still measured.
SWEEP_HALF_SPAN_OF_BANDWIDTH = 3.0
SWEEP_HALF_SPAN_OF_F0 = 0.1


def geometry(model):
    """The housing, bars, capacitors and pins in mm: x across the bars,
    y along them from the short-circuit wall, z from the lower ground plane."""
    b = model["b_mm"]
    side = model["side_clearance_mm"]
    lines = []
    for line in model["lines"]:
        left = side + line["left_edge_mm"]
        lines.append({"left": left, "right": left + line["width_mm"],
                      "centre": left + line["width_mm"] / 2, "cap_pf": line["capacitor_pf"],
                      "cap_inset": line["capacitor_inset_mm"]})
    width = lines[-1]["right"] + side
    length = model["bar_length_mm"] + model["end_clearance_mm"]
    ports = []
    for port in (model["port_in"], model["port_out"]):
        ports.append({"x": lines[port["line"]]["centre"], "y": port["height_mm"]})
    return {"b": b, "width": width, "length": length, "bar": model["bar_length_mm"],
            "lines": lines, "ports": ports, "pin_r": PIN_DRAWN_WIDER * model["pin_diameter_mm"] / 2,
            "cap_depth": model["capacitor_depth_mm"]}


def capacitor_span(line):
    """The capacitor's edges across the bar, mm."""
    return line["left"] + line["cap_inset"], line["right"] - line["cap_inset"]


def unique(values, tolerance):
    out = []
    for v in sorted(values):
        if not out or v - out[-1] > tolerance:
            out.append(v)
    return out


def third_rule(edge, metal_side, h):
    """A strip edge a third of a cell inside the metal, two thirds outside
    (the field at the edge of a thin strip is singular: the metal's last
    mesh line lies h/3 inside its edge)."""
    return [edge + metal_side * h / 3, edge - metal_side * 2 * h / 3]


def pin_lines(centre, r):
    return [centre + r * (2 * k / PIN_CELLS_ACROSS - 1) for k in range(PIN_CELLS_ACROSS + 1)]


def mesh_lines(g, mesh):
    """Fixed lines at every edge, pin and element, graded to the largest cell."""
    b = g["b"]
    h = h_edge(mesh, b)
    largest = mesh["largest_of_b"] * b
    x = [0.0, g["width"]]
    lines = g["lines"]
    for k, line in enumerate(lines):
        # Where a gap is narrower than two edge cells, its edge cells shrink
        # to half the gap, which keeps mesh lines inside it.
        gap_left = line["left"] - lines[k - 1]["right"] if k > 0 else math.inf
        gap_right = lines[k + 1]["left"] - line["right"] if k + 1 < len(lines) else math.inf
        x += third_rule(line["left"], +1, min(h, gap_left / 2))
        x += third_rule(line["right"], -1, min(h, gap_right / 2))
        x.append(line["centre"])
        if line["cap_pf"] > 0:
            x += list(capacitor_span(line))
    # The bars' tip by the third rule, and the capacitors' depth before it.
    y = [0.0, g["length"], g["bar"] - h / 3 - g["cap_depth"]] + third_rule(g["bar"], -1, h)
    for port in g["ports"]:
        x += pin_lines(port["x"], g["pin_r"])
        y += pin_lines(port["y"], g["pin_r"])
    # The port's gap, and edge cells either side of the bars' plane.
    z = [0.0, PORT_GAP_OF_B * b, b / 2 - h, b / 2, b / 2 + h, b]
    axes = []
    for fixed, top in ((x, g["width"]), (y, g["length"]), (z, b)):
        fixed = unique([v for v in fixed if 0.0 <= v <= top], h / 10)
        axes.append(np.array(SmoothMeshLines(fixed, largest, mesh["ratio"])))
    return axes


def nearest(lines, value):
    return float(lines[np.argmin(np.abs(lines - value))])


def h_edge(mesh, b):
    """The edge cell of the third rule, mm."""
    return mesh["edge_of_b"] * b


def tip_line(y, bar_length, h):
    """The bars' last mesh line, a third of an edge cell h inside the tip."""
    return nearest(y, bar_length - h / 3)


def dual_widths(lines, lo, hi):
    """The dual-cell widths of the mesh lines from lo to hi, as openEMS
    takes them for the edges normal to this axis (half cells at the ends
    of the volume)."""
    lines = np.asarray(lines)
    out = []
    for i in np.nonzero((lines >= lo - 1e-9) & (lines <= hi + 1e-9))[0]:
        lower = lines[i] - lines[i - 1] if i > 0 else 0.0
        upper = lines[i + 1] - lines[i] if i + 1 < len(lines) else 0.0
        out.append((lower + upper) / 2)
    return np.array(out)


def edge_conductance(x, y, z, start, stop):
    """A / L of the z edges of a box, mm: the edges of each z cell in
    parallel, the cells in series (as openEMS sums a lumped element)."""
    area = np.sum(np.outer(dual_widths(x, start[0], stop[0]), dual_widths(y, start[1], stop[1])))
    cells = np.diff(np.asarray(z)[(np.asarray(z) >= start[2] - 1e-9) & (np.asarray(z) <= stop[2] + 1e-9)])
    return 1 / np.sum(cells / area)


def add_capacitor(csx, k, line, axes, tip, g, er, pins=()):
    """The capacitor of line k: the gap under and over the bar's last
    capacitor depth, across the bar's width less its inset (at the
    mesh lines capacitor_span puts there), filled by two lumped
    capacitors of half the value, one to each ground plane. Filling the gap
    keeps its own inductance small (a column one edge thick adds a few nH)
    but not nil: its current crosses the gap as a sheet, and the program
    fits each capacitor for that path (about 0.26 nH in series with each
    4 pF capacitor in a 20 mm housing at 1 GHz, 0.13 nH with 1 pF in a
    10 mm one at 2 GHz); the two halves keep the symmetry of the TEM field, whose current
    returns in both planes (a capacitor to one plane alone sends the other
    plane's share round the walls, about 0.65 nH in series in a 10 mm
    housing). A feed pin (x, y, r) that rises through the lower half takes
    its width out of it: the lower half stands either side of the pin, its
    value shared by their widths, for a lumped element crossed by metal is
    shorted where the metal runs and lossy about it."""
    x, y, z = axes
    b = g["b"]
    under_tip = nearest(y, tip - g["cap_depth"])
    left, right = (nearest(x, edge) for edge in capacitor_span(line))
    for half, (bottom, top) in enumerate(((0, b / 2), (b / 2, b))):
        spans = [(left, right)]
        for px, py, r in pins:
            if half == 0 and under_tip - r < py < tip + r and left < px < right:
                spans = [(a, c) for a, c in ((left, nearest(x, px - r)), (nearest(x, px + r), right)) if c > a]
        width = sum(c - a for a, c in spans)
        for part, (a, c) in enumerate(spans):
            start, stop = [a, under_tip, bottom], [c, tip, top]
            # The element replaces the vacuum capacitance of the mesh edges
            # it occupies, eps A / L: added back.
            vacuum = EPS0 * er * edge_conductance(x, y, z, start, stop) * MM
            cap = csx.AddLumpedElement("cap%d_%d_%d" % (k, half, part), ny="z", caps=True,
                                       C=line["cap_pf"] * 1e-12 / 2 * (c - a) / width + vacuum)
            cap.AddBox(start, stop, priority=5)


def add_feed(fdtd, pins, number, x, y, gap, top, r, excited):
    """A round pin of drawn radius r on the axis (x, y), from the port's
    gap at the lower ground plane (z from 0 to gap) up to z = top; the
    50 ohm lumped port fills the gap under the pin's cross-section."""
    pins.AddCylinder([x, y, gap], [x, y, top], r, priority=10)
    return fdtd.AddLumpedPort(number, PORT_OHMS, [x - r, y - r, 0], [x + r, y + r, gap], "z",
                              excite=1.0 if excited else 0, priority=5)


def build(model, mesh, excite_port):
    g = geometry(model)
    b = g["b"]
    er = model["dielectric"]
    f0 = model["f0_mhz"] * MHZ
    fdtd = openEMS(NrTS=MAX_TIMESTEPS, EndCriteria=10 ** (mesh["end_db"] / 10))
    fdtd.SetGaussExcite(f0, f0 / 2)
    # The housing is the simulated volume: its six walls are PEC.
    fdtd.SetBoundaryCond(["PEC"] * 6)
    csx = ContinuousStructure()
    fdtd.SetCSX(csx)
    grid = csx.GetGrid()
    grid.SetDeltaUnit(MM)
    x, y, z = mesh_lines(g, mesh)
    grid.SetLines("x", x)
    grid.SetLines("y", y)
    grid.SetLines("z", z)
    if er != 1:
        fill = csx.AddMaterial("fill", epsilon=er)
        fill.AddBox([0, 0, 0], [g["width"], g["length"], b], priority=0)

    bars = csx.AddMetal("bars")
    # The metal ends on the tip's third-rule line, whatever other lines (a
    # pin's at the open end) lie between it and the tip.
    tip = tip_line(y, g["bar"], h_edge(mesh, b))
    feed_axes = [(port["x"], port["y"], g["pin_r"]) for port in g["ports"]]
    for k, line in enumerate(g["lines"]):
        bars.AddBox([line["left"], 0, b / 2], [line["right"], tip, b / 2], priority=10)
        if line["cap_pf"] > 0:
            add_capacitor(csx, k, line, (x, y, z), tip, g, er, feed_axes)

    pins = csx.AddMetal("pins")
    gap = nearest(z, PORT_GAP_OF_B * b)
    ports = [add_feed(fdtd, pins, number, port["x"], port["y"], gap, b / 2, g["pin_r"], number == excite_port)
             for number, port in enumerate(g["ports"], start=1)]
    cells = len(x) * len(y) * len(z)
    return fdtd, ports, cells


def sweep_frequencies(model):
    f0 = model["f0_mhz"]
    half = max(SWEEP_HALF_SPAN_OF_BANDWIDTH * model["bandwidth_mhz"], SWEEP_HALF_SPAN_OF_F0 * f0)
    return np.linspace(max(f0 - half, f0 / 100), f0 + half, SWEEP_POINTS)


def run(model, mesh, excite_port, threads, keep):
    """S parameters of one excitation: (S_ee, S_oe) over the sweep."""
    sim_path = tempfile.mkdtemp(prefix="combline-openems-")
    fdtd, ports, cells = build(model, mesh, excite_port)
    here = os.getcwd()
    try:
        fdtd.Run(sim_path, cleanup=True, verbose=0, numThreads=threads)
    finally:
        # openEMS runs in sim_path and stays there.
        os.chdir(here)
    f = sweep_frequencies(model) * MHZ
    for port in ports:
        port.CalcPort(sim_path, f)
    driven = ports[excite_port - 1]
    other = ports[2 - excite_port]
    reflected = driven.uf_ref / driven.uf_inc
    through = other.uf_ref / driven.uf_inc
    if keep:
        print("openEMS's data kept in %s" % sim_path)
    else:
        shutil.rmtree(sim_path, ignore_errors=True)
    return reflected, through, cells


def mirrored(model):
    """Whether the box is its own mirror image (then S22 = S11)."""
    lines = model["lines"]
    total = lines[-1]["left_edge_mm"] + lines[-1]["width_mm"]
    for a, b in zip(lines, reversed(lines)):
        if abs(a["left_edge_mm"] - (total - b["left_edge_mm"] - b["width_mm"])) > 1e-9 * total:
            return False
        if abs(a["width_mm"] - b["width_mm"]) > 1e-9 * total or abs(a["capacitor_pf"] - b["capacitor_pf"]) > 1e-9:
            return False
    p, q = model["port_in"], model["port_out"]
    return p["line"] == len(lines) - 1 - q["line"] and abs(p["height_mm"] - q["height_mm"]) < 1e-9 * total


def mismatch_db(s11):
    return -10 * np.log10(np.maximum(1 - np.abs(s11) ** 2, 1e-30))


def return_loss_db(s11):
    return -20 * np.log10(np.maximum(np.abs(s11), 1e-15))


def crossing(f, loss, level, outside, inside):
    """Where the loss, linear between the samples, falls to level."""
    a, b = loss[outside], loss[inside]
    return f[outside] + (f[inside] - f[outside]) * (a - level) / (a - b)


def measure(f, s11, level):
    """The pass band as the program measures it: between the outermost
    crossings of the level by the mismatch loss -10 log10(1 - |S11|^2)
    inside the sweep; in-band worst return loss between the edges."""
    loss = mismatch_db(s11)
    inside = np.nonzero(loss <= level)[0]
    if len(inside) == 0 or inside[0] == 0 or inside[-1] == len(f) - 1:
        return {"found": False}
    low, high = int(inside[0]), int(inside[-1])
    lower = crossing(f, loss, level, low - 1, low)
    upper = crossing(f, loss, level, high + 1, high)
    return {"found": True, "lower_mhz": lower, "upper_mhz": upper, "centre_mhz": (lower + upper) / 2,
            "width_mhz": upper - lower, "worst_return_loss_db": float(np.min(return_loss_db(s11[low:high + 1])))}


def figures(model, f, s11, s21):
    f0, bw = model["f0_mhz"], model["bandwidth_mhz"]
    asked = (f >= f0 - bw / 2) & (f <= f0 + bw / 2)
    balance = np.abs(1 - np.abs(s11) ** 2 - np.abs(s21) ** 2)
    return {"at_3dB": measure(f, s11, 3.01), "at_level": measure(f, s11, model["pass_band_level_db"]),
            "worst_return_loss_asked_db": float(np.min(return_loss_db(s11[asked]))),
            "worst_insertion_loss_asked_db": float(np.max(-20 * np.log10(np.maximum(np.abs(s21[asked]), 1e-15)))),
            "power_balance_worst": float(np.max(balance[asked]))}


def touchstone(path, f, s11, s21, s12, s22, comments):
    with open(path, "w") as out:
        for comment in comments:
            out.write("! %s\n" % comment)
        out.write("# MHz S RI R 50\n")
        for i in range(len(f)):
            values = [f[i]]
            for s in (s11[i], s21[i], s12[i], s22[i]):
                values += [s.real, s.imag]
            out.write(" ".join("%.17g" % v for v in values) + "\n")


def describe(name, measured):
    if not measured["found"]:
        return "%s: no pass band inside the sweep" % name
    return "%s: centre %.1f MHz, width %.1f MHz, worst return loss %.1f dB" % (
        name, measured["centre_mhz"], measured["width_mhz"], measured["worst_return_loss_db"])


def main():
    parser = argparse.ArgumentParser(description="Builds the filter in openEMS and measures its pass band.")
    parser.add_argument("--mesh", choices=sorted(MESHES), default="coarse")
    parser.add_argument("--threads", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--both-ports", action="store_true",
                        help="excite port 2 as well, even when the box is its own mirror image")
    parser.add_argument("--keep", action="store_true", help="keep openEMS's field data")
    parser.add_argument("--output", help="stem of the results (default: beside this script)")
    args = parser.parse_args()
    mesh = MESHES[args.mesh]
    stem = os.path.abspath(args.output) if args.output else os.path.splitext(os.path.abspath(__file__))[0]
    started = time.monotonic()
    s11, s21, cells = run(MODEL, mesh, 1, args.threads, args.keep)
    if args.both_ports or not mirrored(MODEL):
        s22, s12, _ = run(MODEL, mesh, 2, args.threads, args.keep)
        note = "S22 and S12 from exciting port 2"
    else:
        s22, s12 = s11, s21
        note = "S22 = S11 (the box is its own mirror image), S12 = S21 (reciprocity)"
    seconds = time.monotonic() - started
    f = sweep_frequencies(MODEL)
    touchstone(stem + ".s2p", f, s11, s21, s12, s22,
               HEADER + ["openEMS FDTD, PEC and lossless, %s mesh of %d cells; %s" % (args.mesh, cells, note)])
    result = {"mesh": args.mesh, "cells": cells, "seconds": seconds, "threads": args.threads,
              "openems": figures(MODEL, f, s11, s21), "predicted": PREDICTED}
    with open(stem + ".json", "w") as out:
        json.dump(result, out, indent=2)
    measured = result["openems"]
    print(describe("openEMS, -3 dB", measured["at_3dB"]))
    print(describe("program, -3 dB", PREDICTED["at_3dB"]))
    print("worst return loss in the band asked: openEMS %.1f dB, program %.1f dB" % (
        measured["worst_return_loss_asked_db"], PREDICTED["worst_return_loss_asked_db"]))
    print("power balance 1 - |S11|^2 - |S21|^2 in the band asked: within %.4f" % measured["power_balance_worst"])
    print("%d cells, %.0f s on %d threads; %s.s2p and %s.json written" % (cells, seconds, args.threads, stem, stem))
    return 0


if __name__ == "__main__":
    sys.exit(main())
