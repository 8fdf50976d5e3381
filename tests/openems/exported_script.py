"""The exported openEMS script as a module, for the checks beside it."""
import importlib.machinery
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
