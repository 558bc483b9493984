"""The package as a Python user meets it first: its version and metadata, its namespace, and
what an interpreter that cannot load it says."""

import importlib.metadata
import os
import pathlib
import re
import shutil
import subprocess
import sys

import mcarea


def cmake_version():
    source = pathlib.Path(__file__).resolve().parents[2] / "CMakeLists.txt"
    return re.search(r"project\(mcarea VERSION ([0-9.]+)", source.read_text()).group(1)


def test_version_and_metadata_are_the_builds():
    assert mcarea.__version__ == cmake_version()
    assert importlib.metadata.version("mcarea") == mcarea.__version__
    meta = importlib.metadata.metadata("mcarea")
    assert meta["Name"] == "mcarea" and meta["License"] == "MIT" and meta["Summary"]
    assert "numpy" in importlib.metadata.requires("mcarea")


def test_the_namespace_is_the_api():
    public = {name for name in dir(mcarea) if not name.startswith("_")}
    assert public - {"dask"} == set(mcarea.__all__) - {"__version__"}
    assert "np" not in dir(mcarea) and "Any" not in dir(mcarea)
    namespace = {}
    exec("from mcarea import *", namespace)
    assert set(namespace) - {"__builtins__"} == set(mcarea.__all__)


def import_failure(code, path):
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": str(path)}, timeout=60)
    assert done.returncode != 0
    return done.stderr.strip().splitlines()[-1]


def test_an_interpreter_that_cannot_load_it_says_why(tmp_path):
    package = pathlib.Path(mcarea.__file__).parent
    without_numpy = import_failure("import sys; sys.modules['numpy'] = None; import mcarea",
                                   package.parent)
    assert without_numpy.startswith("ImportError: mcarea cannot be imported by this Python")
    assert "it needs NumPy" in without_numpy

    # A copy whose compiled part is for another version, as another interpreter finds it.
    copy = tmp_path / "mcarea"
    shutil.copytree(package, copy, ignore=shutil.ignore_patterns("__pycache__"))
    (compiled,) = copy.glob("_mcarea.cpython-*.so")
    compiled.rename(copy / re.sub(r"cpython-\d+", "cpython-39", compiled.name))
    other = import_failure("import mcarea", tmp_path)
    assert "its compiled part is for Python 3.9" in other, other
