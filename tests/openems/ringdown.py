"""A closed lossless box struck and left to ring: its frequencies.

The box's six walls are PEC and nothing in it loses power, so once struck
by a soft source with openEMS's Gaussian pulse it rings at its modes for
ever. The voltages recorded after the pulse are sums of undamped tones,
whose frequencies the matrix pencil method (Hua and Sarkar, IEEE Trans.
ASSP-38, 1990) finds from a few tens of periods, far finer than a Fourier
transform of the same record."""
import math
import os

import numpy as np

# Samples per period of the centre frequency that the pencil is given.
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


def pulse_length(centre):
    """openEMS's Gaussian of centre and half-width centre / 2: 9 / (2 pi
    fc) either side of its peak, s."""
    return 2 * 9 / (2 * math.pi * centre / 2)


def steps_to_ring(axes, centre, periods, c0):
    """Timesteps for the pulse and `periods` periods of the centre after it."""
    return int(math.ceil((pulse_length(centre) + periods / centre) / timestep(axes, c0) * 1.1))


def run_and_record(fdtd, probes, threads, prefix):
    """Runs fdtd in a folder of its own and reads each probe's record."""
    from exported_script import run_in_folder

    return run_in_folder(fdtd, prefix, lambda path: [np.loadtxt(os.path.join(path, name), comments="%")
                                                     for name in probes], threads)


def frequencies(record, centre, order, low, high):
    """The tones of a probe's record after the pulse between low and high,
    sorted."""
    t, v = record[:, 0], record[:, 1]
    after = t >= pulse_length(centre)
    step = max(1, int(1 / centre / SAMPLES_PER_PERIOD / (t[1] - t[0])))
    found, _ = pencil((t[1] - t[0]) * step, v[after][::step], order)
    return sorted(float(f) for f in found if low < f < high)


def add_strike(csx, name, axes, across, along, b, weight=1.0):
    """A soft source across the lower half of the gap under the point
    (across, along) of a bar: the mesh lines nearest it."""
    x, y, _ = axes
    at_x = float(x[np.argmin(np.abs(x - across))])
    at_y = float(y[np.argmin(np.abs(y - along))])
    source = csx.AddExcitation(name, exc_type=0, exc_val=[0, 0, weight])
    source.AddBox([at_x, at_y, 0], [at_x, at_y, b / 2])


def add_tip_probe(csx, name, axes, across, tip, b):
    """The voltage from the lower plane to a bar, a cell below its tip."""
    x, y, _ = axes
    at_x = float(x[np.argmin(np.abs(x - across))])
    below_tip = float(y[np.searchsorted(y, tip) - 1])
    probe = csx.AddProbe(name, p_type=0)
    probe.AddBox([at_x, below_tip, 0], [at_x, below_tip, b / 2])


def ring_bars(m, model, g, mesh, centre, periods, threads, prefix):
    """The bars of the geometry g (and their capacitors) in their closed
    housing, the first struck a quarter of the way up and its tip's voltage
    recorded for the pulse and `periods` periods of the centre after it:
    (record, cells, steps)."""
    from openEMS.physical_constants import C0

    from exported_script import build_bars

    b = g["b"]
    steps = steps_to_ring(m.mesh_lines(g, mesh), centre, periods, C0)
    fdtd = m.openEMS(NrTS=steps, EndCriteria=1e-30)
    fdtd.SetGaussExcite(centre, centre / 2)
    fdtd.SetBoundaryCond(["PEC"] * 6)
    csx, axes, tip = build_bars(m, fdtd, model, g, mesh)
    first = g["lines"][0]
    add_strike(csx, "strike", axes, first["centre"], g["bar"] / 4, b)
    add_tip_probe(csx, "tip", axes, first["centre"], tip, b)
    record, = run_and_record(fdtd, ["tip"], threads, prefix)
    return record, int(np.prod([len(a) for a in axes])), steps
