"""Runs the batch front end against the independent model: texts, exit codes, pictures."""
import os
import subprocess
import sys
import tempfile

import model

CLI = sys.argv[1]

def ppm_black(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    assert parts[0] == b"P6" and parts[1] == b"200 200" and parts[2] == b"255", parts[:3]
    pixels = parts[3]
    black = set()
    for i in range(200 * 200):
        rgb = tuple(pixels[3 * i:3 * i + 3])
        assert rgb in (model.WHITE, model.BLACK), rgb
        if rgb == model.BLACK:
            black.add((i % 200, i // 200))
    return black

failures = []
checked = 0

def check(text, seed, sep, picture):
    global checked
    want_out, want_err, want_code, want_black = model.run(text, seed, sep)
    args = [CLI, "--seed", str(seed), "--separator", sep]
    if picture:
        args += ["--picture", picture]
    got = subprocess.run(args + ["--", text], capture_output=True)
    label = "N=%r seed=%d sep=%r" % (text, seed, sep)
    if (got.stdout.decode(), got.stderr.decode(), got.returncode) != (want_out, want_err, want_code):
        failures.append("%s: got %r %r %d, model %r %r %d" % (
            label, got.stdout, got.stderr, got.returncode, want_out, want_err, want_code))
    elif picture and ppm_black(picture) != want_black:
        failures.append("%s: picture differs from the model" % label)
    checked += 1

with tempfile.TemporaryDirectory() as tmp:
    ppm = os.path.join(tmp, "field.ppm")
    sizes = [1, 2, 3, 7, 311, 312, 313, 623, 624, 625, 1000, 9999, 20000, 45000]
    for seed in (1, 2, 31337, 4294967295):
        for n in sizes:
            check(str(n), seed, ".", ppm if n in (1, 313, 20000) else None)
            check(str(n), seed, ",", None)
    texts = [" 42", "\t-10", "+42", "-0", "0009", "$1F", "0x1f", "Xff", "&17", "%101", "-$10",
             "$FFFFFFFF", "-$FFFFFFFF", "", "   ", "abc", "42 ", "1.5", "1,000", "1e3", "0x",
             "$-10", "00x5", "%102", "&8", "2147483648", "-2147483649", "$100000000",
             "0", "-5", "-2147483648", " " * 254 + "5", " " * 255 + "5", "<b>7</b>", "\n10",
             "\x1b]0;x\x07", "7\u0085"]
    for text in texts:
        check(text, 7, ",", ppm)

# Without --separator the locale decides, read as LC_ALL, then LC_NUMERIC, then LANG; the whole
# character is kept where it is more than one byte.
base_env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_NUMERIC", "LANG")}
locales = [({}, "."), ({"LC_ALL": "C"}, "."), ({"LC_ALL": "de_DE.UTF-8"}, ","),
           ({"LANG": "fr_FR.UTF-8"}, ","), ({"LC_NUMERIC": "ru_RU.UTF-8"}, ","),
           ({"LANG": "de_DE.UTF-8", "LC_ALL": "en_US.UTF-8"}, "."),
           ({"LC_ALL": "ar_EG.UTF-8"}, "\u066b")]
# A build without Qt reads the locale through the C library, which knows only the locales
# installed on the machine: any other gives the full stop.
if os.environ.get("MCAREA_WITHOUT_QT") == "1":
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    installed = {name.lower().replace("utf-8", "utf8") for name in listed}
    def from_c_library(env, sep):
        name = env.get("LC_ALL") or env.get("LC_NUMERIC") or env.get("LANG") or "C"
        return sep if name.lower().replace("utf-8", "utf8") in installed else "."
    locales = [(env, from_c_library(env, sep)) for env, sep in locales]
for env, sep in locales:
    got = subprocess.run([CLI, "--seed", "5", "1000"], capture_output=True, env={**base_env, **env})
    want = model.run("1000", 5, sep)[0]
    if got.stdout.decode() != want:
        failures.append("locale %r: got %r, model %r" % (env, got.stdout.decode(), want))
    checked += 1

if failures:
    print("\n".join(failures[:20]))
    print("%d of %d runs differ from the model" % (len(failures), checked))
    sys.exit(1)
print("%d runs agree with the model" % checked)
