"""An independent model of one estimation run, written from the rules alone.

Everything is exact: the generator works on Python integers, extended precision is modelled
by rounding exact fractions to a 64-bit significand after every single operation.
"""
import re
from fractions import Fraction

# --- the word generator -------------------------------------------------------------------

class Words:
    def __init__(self, seed):
        self.state = [seed & 0xFFFFFFFF]
        for i in range(1, 624):
            prev = self.state[-1]
            self.state.append((1812433253 * (prev ^ (prev >> 30)) + i) & 0xFFFFFFFF)
        self.index = 624

    def _twist(self):
        s = self.state
        for k in range(624):
            y = (s[k] & 0x80000000) | (s[(k + 1) % 624] & 0x7FFFFFFF)
            s[k] = s[(k + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
        self.index = 0

    def next(self):
        if self.index >= 624:
            self._twist()
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & 0xFFFFFFFF

    def below(self, n):
        return (self.next() * n) >> 32

# --- extended precision ---------------------------------------------------------------------

def ext(q):
    """q rounded to the nearest value with a 64-bit significand, ties to even."""
    q = Fraction(q)
    if q == 0:
        return q
    sign = -1 if q < 0 else 1
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    while Fraction(2) ** (e + 1) <= a:
        e += 1
    scaled = a * Fraction(2) ** (63 - e)
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2 == 1):
        m += 1
    return sign * m * Fraction(2) ** (e - 63)

C = ext(Fraction("1.0842021725E-19"))
TENTH = ext(Fraction(1, 10))
THRESHOLD = ext(TENTH - C)
LIMIT = ext(Fraction(1, 100000))

def digits_of(f, n):
    """n digits of the fraction f and the number of carries out in front of them."""
    f = ext(f + ext(f * C))
    power = Fraction(1)
    for _ in range(n):
        power = ext(power * 10)
    half = ext(Fraction(1, 2) / power)
    if f >= half:
        f = ext(f + half)
    carries = 0
    if f >= 1:
        carries += 1
        f = ext(f - 1)
    out = []
    for _ in range(n):
        if f > 1:
            f = ext(f - (f.numerator // f.denominator))
        f = ext(f * 10)
        d = f.numerator // f.denominator
        out.append(d)
    # resolve tens from the right
    for i in range(len(out) - 1, -1, -1):
        if out[i] >= 10:
            out[i] -= 10
            if i == 0:
                carries += 1
            else:
                out[i - 1] += 1
    return out, carries

def add_one(ds, pos):
    """Adds one at ds[pos]; returns True when the carry leaves the run on the left."""
    while pos >= 0:
        ds[pos] += 1
        if ds[pos] < 10:
            return False
        ds[pos] = 0
        pos -= 1
    return True

def show(s, sep):
    negative = s < 0 or (s == 0 and str(s).startswith("-"))
    a = abs(s)
    if a == 0:
        return "0"
    if a < LIMIT:
        f, k = a, 0
        while f < THRESHOLD:
            f = ext(f * 10)
            k += 1
        e = -(k + 1)
        ds, carries = digits_of(f, 15)
        if carries:
            ds, e = [1] + [0] * 14, e + 1
        mant = "".join(map(str, ds[1:])).rstrip("0")
        text = str(ds[0]) + (sep + mant if mant else "") + "E-" + str(-e)
    else:
        if a >= 1:
            whole = a.numerator // a.denominator
            ds, carries = digits_of(ext(a - whole), 15)
            whole += carries
        else:
            f, k = a, 0
            while f < THRESHOLD:
                f = ext(f * 10)
                k += 1
            tail, carries = digits_of(f, 15 - k)
            ds = [0] * k + tail
            whole = 0
            for _ in range(carries):
                if k == 0 or add_one(ds, k - 1):
                    whole += 1
        dec = "".join(map(str, ds[:14])).rstrip("0")
        text = str(whole) + (sep + dec if dec else "")
    return ("-" if negative else "") + text

# --- reading N ------------------------------------------------------------------------------

READ = re.compile(r"[ \t]*([+-]?)(\$|0[xX]|[xX]|%|&)?([0-9A-Za-z]+)", re.S)
RADIX = {None: 10, "$": 16, "0x": 16, "0X": 16, "x": 16, "X": 16, "%": 2, "&": 8}

def read_n(text):
    """The value of the text, or None where it is not a number."""
    if len(text) > 255:
        return None
    m = READ.fullmatch(text)
    if not m:
        return None
    sign, prefix, body = m.groups()
    radix = RADIX[prefix]
    if any(int(ch, 36) >= radix for ch in body):
        return None
    value = int(body, radix)
    if radix == 10:
        if value > (2**31 if sign == "-" else 2**31 - 1):
            return None
        return -value if sign == "-" else value
    if value > 2**32 - 1:
        return None
    pattern = (-value if sign == "-" else value) % 2**32
    return pattern - 2**32 if pattern >= 2**31 else pattern

# --- one run --------------------------------------------------------------------------------

WHITE, BLACK = (255, 255, 255), (0, 0, 0)

def outline():
    black = set()
    for x in range(200):
        black.add((x, 100))
        black.add((x, 199))
    for y in range(101, 199):
        black.add((0, y))
        black.add((199, y))
    for k in range(1, 100):
        black.add((k, 200 - k))
    for k in range(100):
        black.add((100 + k, 100 + k))
    return black

def on_terminal(message):
    """A line on standard error: the program's name first, control characters escaped."""
    short = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}
    shown = "".join(short.get(c) or ("\\u%04x" % ord(c) if ord(c) < 0x20 or 0x7f <= ord(c) <= 0x9f
                                     else c) for c in message)
    return "mcarea-cli: " + shown + "\n"

def run(text, seed, sep):
    """(stdout, stderr, exit code, set of black pixels) of the batch front end."""
    n = read_n(text)
    if n is None:
        return "", on_terminal('"%s" is an invalid integer.' % text), 1, set()
    black = outline()
    words = Words(seed)
    m = 0
    for _ in range(max(n, 0)):
        x = words.below(200) - 100
        y = words.below(100)
        black.add((x + 100, y + 100))
        if y > 0 and abs(x) + y <= 100:
            m += 1
    if n == 0:
        return "", on_terminal("Invalid floating point operation."), 1, black
    s = ext(Fraction(2 * m, n))
    if n < 0:
        return "-0\n", "", 0, black
    return show(s, sep) + "\n", "", 0, black
