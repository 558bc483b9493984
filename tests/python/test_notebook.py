"""The notebook of docs/, executed whole: no cell fails, and the outputs stored in it, which a
reader sees without running it, are exactly those of this run (its runs are seeded)."""

import json
import os
import pathlib
import shutil
import subprocess

import pytest

NOTEBOOK = pathlib.Path(__file__).resolve().parents[2] / "docs" / "studying-the-estimate.ipynb"


def test_the_stored_notebook_is_the_executed_one(tmp_path):
    nbconvert = shutil.which("jupyter-nbconvert")
    if not nbconvert:
        pytest.skip("no jupyter-nbconvert")
    out = pathlib.Path(os.environ.get("MCAREA_NOTEBOOK_OUT", tmp_path))
    subprocess.run([nbconvert, "--to", "notebook", "--execute",
                    "--ExecutePreprocessor.kernel_name=python3",
                    "--ExecutePreprocessor.timeout=600",
                    "--ExecutePreprocessor.record_timing=False",
                    "--output-dir", str(out), str(NOTEBOOK)],
                   check=True, capture_output=True, timeout=900)
    executed = out / NOTEBOOK.name
    stored, made = (json.loads(p.read_text(encoding="utf-8")) for p in (NOTEBOOK, executed))
    code = [c for c in made["cells"] if c["cell_type"] == "code"]
    assert all(c["outputs"] for c in code)
    assert any("image/png" in o.get("data", {}) for c in code for o in c["outputs"])
    assert stored == made, f"the stored notebook is not its own run: cp {executed} {NOTEBOOK}"
