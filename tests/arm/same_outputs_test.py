#!/usr/bin/env python3
"""The batch front end of another processor (run under its emulator) against this machine's own:
for a table of seeds and N, up to the largest N, the text of S, M, the JSON report (all but the
wall time) and the picture's bytes, as PNG and as PBM, must be the same.

usage: same_outputs_test.py OTHER_CLI NATIVE_CLI   (exit 77: no native build to compare with)"""
import json
import os
import subprocess
import sys
import tempfile

OTHER, NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
if not os.access(NATIVE, os.X_OK):
    print("no native mcarea-cli at %s: build the release preset first" % NATIVE)
    sys.exit(77)

# Seeds and N: the worked values' counts, block and vector edges, the exponent form, a negative
# N, 0 (the invalid operation), the largest N, and texts read in other radixes.
TABLE = [
    ("0", "1"), ("1", "3"), ("5", "1000"), ("4294967295", "623"), ("7", "624"), ("7", "625"),
    ("123456789", "200001"), ("2", "3000000"), ("99", "1048576"), ("3", "-5"), ("3", "0"),
    ("11", "$1F"), ("12", "%101"), ("13", "10000000"), ("14", "123456789"),
    ("2024", "2147483647"),
]


def run(cli, args, cwd):
    env = {**os.environ, "LC_ALL": "C.UTF-8"}
    env.pop("LANG", None)
    return subprocess.run([cli, *args], capture_output=True, cwd=cwd, env=env, timeout=900)


def outputs(cli, seed, n, cwd):
    """What the table compares, with the wall time left out: one run reported as JSON with its
    PNG picture, and for all but the largest N a plain run with its PBM picture."""
    got = {}
    report = run(cli, ["--seed", seed, "--separator", ",", "--json", "--threads", "4",
                       "--picture", "p.png", "--", n], cwd)
    fields = json.loads(report.stdout)
    fields.pop("seconds")
    got["json"] = (report.returncode, fields)
    with open(os.path.join(cwd, "p.png"), "rb") as f:
        got["png"] = f.read()
    if n != "2147483647":
        plain = run(cli, ["--seed", seed, "--picture", "p.pbm", "--", n], cwd)
        got["plain"] = (plain.returncode, plain.stdout, plain.stderr)
        with open(os.path.join(cwd, "p.pbm"), "rb") as f:
            got["pbm"] = f.read()
    return got


failures = []
with tempfile.TemporaryDirectory() as other_dir, tempfile.TemporaryDirectory() as native_dir:
    for seed, n in TABLE:
        other, native = outputs(OTHER, seed, n, other_dir), outputs(NATIVE, seed, n, native_dir)
        for key in native:
            if other[key] != native[key]:
                failures.append("seed %s, N %s: %s differs" % (seed, n, key))
        print("seed %s, N %s: S %s, M %s" % (seed, n, native["json"][1]["S"],
                                               native["json"][1]["M"]))
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("%d runs give the same bytes" % len(TABLE))
