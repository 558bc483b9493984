"""Compares the text of S for many M and N with the independent model."""
import random
import subprocess
import sys
from fractions import Fraction

import model

TOOL = sys.argv[1]

# The model itself must first reproduce the worked values.
worked = {(0, 5): "0", (1, 2): "1", (1, 1): "2", (4992, 10000): "0.9984",
          (1, 3): "0.66666666666666", (2, 3): "1.33333333333333", (7, 9): "1.55555555555555",
          (3, 7): "0.85714285714285", (9999, 20000): "0.9999", (25006, 50000): "1.00024",
          (1, 150000): "0.00001333333333", (1, 200000): "0.00001",
          (1, 200001): "9.99995000025E-6", (1, 3000000): "6.66666666666667E-7",
          (1, 1048576): "1.9073486328125E-6", (1, 1000000000): "2E-9"}
for (m, n), text in worked.items():
    got = model.show(model.ext(Fraction(2 * m, n)), ".")
    assert got == text, (m, n, got, text)

rng = random.Random(20261220)
pairs = [(1, n) for n in range(199990, 200010)]
pairs += [(m, n) for n in (3, 7, 9, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43) for m in range(0, n + 1)]
for _ in range(3000):
    n = rng.choice([rng.randint(1, 100), rng.randint(1, 10**6), rng.randint(1, 2**31 - 1)])
    m = rng.randint(0, n) if rng.random() < 0.7 else rng.randint(0, min(n, 50))
    pairs.append((m, n))
pairs += [(2**30 + 1, 2**31 - 1), (2**31 - 1, 2**31 - 1), (1, 2**31 - 1), (1, 2**20), (3, 2**21)]

failures = 0
for sep in (".", ","):
    feed = "".join("%d %d\n" % p for p in pairs)
    out = subprocess.run([TOOL, sep], input=feed.encode(), capture_output=True, check=True)
    lines = out.stdout.decode().splitlines()
    assert len(lines) == len(pairs)
    for (m, n), got in zip(pairs, lines):
        want = model.show(model.ext(Fraction(2 * m, n)), sep)
        if got != want:
            failures += 1
            if failures <= 20:
                print("M=%d N=%d sep=%r: shown %r, model %r" % (m, n, sep, got, want))
if failures:
    print("%d texts differ from the model" % failures)
    sys.exit(1)
print("%d texts agree with the model" % (2 * len(pairs)))
