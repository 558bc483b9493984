"""The module's tests: mcarea from PYTHONPATH, the batch front end from MCAREA_CLI."""

import json
import os
import subprocess

import numpy as np
import pytest


@pytest.fixture(scope="session")
def cli():
    """Runs mcarea-cli with the given arguments; gives (exit status, standard output)."""
    path = os.environ.get("MCAREA_CLI")
    if not path:
        pytest.skip("MCAREA_CLI names no batch front end")

    def call(*args):
        done = subprocess.run([path, *args], capture_output=True, timeout=120)
        return done.returncode, done.stdout.decode("utf-8", "surrogateescape")

    return call


@pytest.fixture
def cli_report(cli, tmp_path):
    """mcarea-cli --json for a seed and text of N: its report, its picture (as the module gives
    it: 0 black, 255 white) and its picture with the hits in colour (RGB)."""

    def report(n_text, seed):
        plain, coloured = tmp_path / "plain.pbm", tmp_path / "colour.ppm"
        _, out = cli("--json", "--seed", str(seed), "--picture", str(plain), "--", n_text)
        cli("--seed", str(seed), "--hits-in-colour", "--picture", str(coloured), "--", n_text)
        return json.loads(out), read_pbm(plain), read_ppm(coloured)

    return report


def read_pbm(path):
    data = path.read_bytes()
    header, width, height, rest = data.split(maxsplit=3)
    assert header == b"P4"
    bits = np.unpackbits(np.frombuffer(rest, np.uint8)).reshape(int(height), -1)[:, : int(width)]
    return np.where(bits == 1, 0, 255).astype(np.uint8)  # 1 is black


def read_ppm(path):
    data = path.read_bytes()
    header, width, height, depth, rest = data.split(maxsplit=4)
    assert header == b"P6" and depth == b"255"
    return np.frombuffer(rest, np.uint8).reshape(int(height), int(width), 3)
