"""The exported openEMS script as a module, for the checks beside it."""
import importlib.machinery
import os
import shutil
import tempfile
import types


def load(path):
    """The script at path, run as a module (its main guarded off): its
    model, mesh and builders. It sets numpy's float alias before openEMS
    loads."""
    loader = importlib.machinery.SourceFileLoader("exported", path)
    module = types.ModuleType(loader.name)
    module.__file__ = path
    loader.exec_module(module)
    return module


def parsed_check(parser):
    """The arguments every check takes besides its own (the script, its
    mesh, threads, the output file), parsed, and the script loaded:
    (args, the script as a module)."""
    parser.add_argument("script")
    parser.add_argument("--mesh", default="coarse")
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    return args, load(args.script)  # sets numpy's float alias before openEMS loads


def run_in_folder(fdtd, prefix, read, threads=None):
    """Runs fdtd in a temporary folder of its own and returns read(folder),
    read before the folder is removed."""
    path = tempfile.mkdtemp(prefix=prefix)
    here = os.getcwd()
    options = {} if threads is None else {"numThreads": threads}
    try:
        fdtd.Run(path, cleanup=True, verbose=0, **options)
        return read(path)
    finally:
        # openEMS runs in the folder and stays there.
        os.chdir(here)
        shutil.rmtree(path, ignore_errors=True)


def bar_alone(m, line_index, capacitor, fed):
    """The model and geometry of line line_index of the script's model alone
    in its housing: at the first line's place (its side walls the script's
    clearances from its edges), with its capacitor or none, and its input
    port's pin when fed, or no port."""
    model = dict(m.MODEL)
    line = dict(model["lines"][line_index])
    line["left_edge_mm"] = 0.0
    if not capacitor:
        line["capacitor_pf"] = 0.0
    model["lines"] = [line]
    height = model["port_in"]["height_mm"] if fed else model["bar_length_mm"] / 2
    model["port_in"] = model["port_out"] = {"line": 0, "height_mm": height}
    g = m.geometry(model)
    g["ports"] = g["ports"][:1] if fed else []
    return model, g


def without_ports(m):
    """The model and geometry of the script's whole array with no ports
    (no pins either): a closed box."""
    model = dict(m.MODEL)
    g = m.geometry(model)
    g["ports"] = []
    return model, g


def build_bars(m, fdtd, model, g, mesh):
    """The mesh, the fill, the bars of the geometry g (bar_alone's or
    without_ports') and their capacitors (clear of the pins, if any) in
    fdtd: (csx, (x, y, z), the tip's line)."""
    b = g["b"]
    csx = m.ContinuousStructure()
    fdtd.SetCSX(csx)
    grid = csx.GetGrid()
    grid.SetDeltaUnit(m.MM)
    x, y, z = m.mesh_lines(g, mesh)
    grid.SetLines("x", x)
    grid.SetLines("y", y)
    grid.SetLines("z", z)
    if model["dielectric"] != 1:
        fill = csx.AddMaterial("fill", epsilon=model["dielectric"])
        fill.AddBox([0, 0, 0], [g["width"], g["length"], b], priority=0)
    bars = csx.AddMetal("bars")
    tip = m.tip_line(y, g["bar"], m.h_edge(mesh, b))
    axes = [(p["x"], p["y"], g["pin_r"]) for p in g["ports"]]
    for k, bar in enumerate(g["lines"]):
        bars.AddBox([bar["left"], 0, b / 2], [bar["right"], tip, b / 2], priority=10)
        if bar["cap_pf"] > 0:
            m.add_capacitor(csx, k, bar, (x, y, z), tip, g, model["dielectric"], axes)
    return csx, (x, y, z), tip
