"""The build backend of the wheel: setuptools, whose build of the compiled part is the project's
own CMake build of the target mcarea_python (no download, no second list of sources or flags).

The version is read from CMakeLists.txt, the one place it is written; the other metadata is in
pyproject.toml. `python3 python/wheel_backend.py dist-info DIR` writes the same dist-info into DIR
for the Debian package, which installs the module through CMake instead of a wheel.
"""

from __future__ import annotations

import contextlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools import build_meta as _build_meta
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent.parent


def version() -> str:
    """The version in CMakeLists.txt's project() call."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(\s*mcarea\s+VERSION\s+([0-9.]+)", text, re.MULTILINE)
    if not found:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the compiled part with CMake for the interpreter that runs the build."""

    def build_extension(self, ext: Extension) -> None:
        tree = pathlib.Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(
            [
                "cmake", "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                "-DMCAREA_BUILD_TESTS=OFF", "-DMCAREA_BUILD_BENCH=OFF",
                f"-DPython_EXECUTABLE={sys.executable}",
            ],
            check=True,
        )
        subprocess.run(["cmake", "--build", str(tree), "--target", "mcarea_python",
                        "--parallel", jobs], check=True)
        suffix = sysconfig.get_config_var("EXT_SUFFIX")
        built = tree / "python" / "mcarea" / f"_mcarea{suffix}"
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        # Stripped as the Debian package's copy is: the symbols are a tenth of its size.
        subprocess.run(["strip", "--strip-unneeded", "--remove-section=.comment", str(target)],
                       check=True)


def _setup() -> None:
    # The egg-info setuptools writes on its way goes into the build folder, not among the sources.
    (ROOT / "build").mkdir(exist_ok=True)
    setup(
        version=version(),
        ext_modules=[Extension("mcarea._mcarea", sources=[])],
        cmdclass={"build_ext": CMakeBuild},
        options={"egg_info": {"egg_base": "build"}},
    )


class _Backend(_build_meta._BuildMetaBackend):
    # setuptools runs setup.py, or a bare setup() without one: here, the setup() above.
    def run_setup(self, setup_script: str = "setup.py") -> None:
        _setup()


_BACKEND = _Backend()
get_requires_for_build_wheel = _BACKEND.get_requires_for_build_wheel
get_requires_for_build_sdist = _BACKEND.get_requires_for_build_sdist
prepare_metadata_for_build_wheel = _BACKEND.prepare_metadata_for_build_wheel
build_wheel = _BACKEND.build_wheel
build_sdist = _BACKEND.build_sdist


def _dist_info(out: pathlib.Path) -> None:
    """The wheel's dist-info (METADATA, top_level.txt) for a copy that no installer of Python
    packages made: without RECORD, so that pip leaves it to the system's package manager, and
    without the licence file, which the Debian package carries in its own place."""
    os.chdir(ROOT)
    work = out.parent / (out.name + ".work")
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    # setuptools says what it does on its way: shown only when it fails.
    said = io.StringIO()
    try:
        with contextlib.redirect_stdout(said), contextlib.redirect_stderr(said):
            made = work / prepare_metadata_for_build_wheel(str(work))
    except BaseException:
        sys.stderr.write(said.getvalue())
        raise
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    for name in ("METADATA", "top_level.txt"):
        shutil.copyfile(made / name, out / name)
    shutil.rmtree(work)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "dist-info":
        sys.exit("usage: wheel_backend.py dist-info DIR")
    _dist_info(pathlib.Path(sys.argv[2]).resolve())
