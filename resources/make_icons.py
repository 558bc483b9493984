#!/usr/bin/env python3
"""Draws the application icon, a triangle over a field of sample points, in six sizes and as a
scalable picture.

Usage: make_icons.py [OUTPUT_DIR]   (default: icons/ beside this script)

Writes mcarea-<size>.png for 256, 128, 64, 48, 32 and 16 pixels (RGBA), mcarea.ico holding
the same six images (256 as PNG, the others as 32-bit bitmaps with alpha) and mcarea.svg, the
picture of the sizes from 48 up drawn from the same shapes as vector paths. Standard library
only, so the committed files can be remade anywhere; the output is the same on every run.
"""
import os
import struct
import sys
import zlib

SIZES = (256, 128, 64, 48, 32, 16)
SUBSAMPLES = 4  # per axis, for smooth edges

PAPER = (253, 251, 244, 255)
FRAME = (52, 66, 84, 255)
TRIANGLE = (150, 196, 233, 255)
OUTLINE = (24, 60, 102, 255)
HIT = (190, 40, 32, 255)
MISS = (40, 40, 40, 255)

APEX, LEFT, RIGHT = (0.5, 0.2), (0.13, 0.8), (0.87, 0.8)


def sample_points(count):
    """Fixed pseudo-random points in the sampling rectangle (a small LCG, not the program's)."""
    state, points = 12345, []
    for _ in range(count):
        state = (state * 1103515245 + 12345) % 2**31
        x = 0.17 + 0.66 * (state / 2**31)
        state = (state * 1103515245 + 12345) % 2**31
        y = 0.26 + 0.5 * (state / 2**31)
        points.append((x, y))
    return points


def edge_side(a, b, p):
    return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])


def inside_triangle(p, grow=0.0):
    sides = (edge_side(APEX, RIGHT, p), edge_side(RIGHT, LEFT, p), edge_side(LEFT, APEX, p))
    return all(s >= -grow for s in sides)


def in_rounded_square(x, y, inset, radius):
    lo, hi = inset, 1.0 - inset
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def colour_at(x, y, dots, dot_radius):
    if not in_rounded_square(x, y, 0.03, 0.16):
        return (0, 0, 0, 0)
    if not in_rounded_square(x, y, 0.06, 0.13):
        return FRAME
    colour = PAPER
    if inside_triangle((x, y), 0.012):
        colour = TRIANGLE if inside_triangle((x, y), -0.012) else OUTLINE
    for dx, dy, hit in dots:
        if (x - dx) ** 2 + (y - dy) ** 2 <= dot_radius * dot_radius:
            return HIT if hit else MISS
    return colour


def dots_and_radius(size):
    """The sample dots (x, y, hit) and their radius: fewer and larger dots on small icons."""
    dots = [(x, y, inside_triangle((x, y))) for x, y in sample_points(30 if size >= 48 else 12)]
    return dots, max(0.022, 0.9 / size)


def render(size):
    dots, dot_radius = dots_and_radius(size)
    rows = []
    step = 1.0 / (size * SUBSAMPLES)
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = (px * SUBSAMPLES + sx + 0.5) * step
                    y = (py * SUBSAMPLES + sy + 0.5) * step
                    r, g, b, a = colour_at(x, y, dots, dot_radius)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3]
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / alpha) for c in total[:3]) +
                           (round(alpha / SUBSAMPLES ** 2),))
        rows.append(row)
    return rows


def offset_triangle(grow):
    """The corners of the region inside_triangle(p, grow) accepts: where two of its sides meet."""
    corners = (APEX, RIGHT, LEFT)
    lines = []  # side a -> b as n . p = c, the line edge_side(a, b, p) = -grow
    for a, b in zip(corners, corners[1:] + corners[:1]):
        n = (-(b[1] - a[1]), b[0] - a[0])
        lines.append((n, n[0] * a[0] + n[1] * a[1] - grow))
    points = []
    for (n1, c1), (n2, c2) in zip(lines[-1:] + lines[:-1], lines):  # the sides meeting at a corner
        det = n1[0] * n2[1] - n1[1] * n2[0]
        points.append(((c1 * n2[1] - c2 * n1[1]) / det, (n1[0] * c2 - n2[0] * c1) / det))
    return points


def svg_text(side=256):
    """The icon as SVG: the shapes colour_at() samples, at the sizes from 48 up, in a square of
    `side` units. Later shapes cover earlier ones, so the dots go last, the first one on top."""
    def n(v):
        return f"{v * side:.3f}".rstrip("0").rstrip(".")

    def fill(colour):
        return "#%02x%02x%02x" % colour[:3]

    def rounded(inset, radius, colour):
        return (f'  <rect x="{n(inset)}" y="{n(inset)}" width="{n(1 - 2 * inset)}" '
                f'height="{n(1 - 2 * inset)}" rx="{n(radius)}" fill="{fill(colour)}"/>\n')

    def polygon(points, colour):
        corners = " ".join(f"{n(x)},{n(y)}" for x, y in points)
        return f'  <polygon points="{corners}" fill="{fill(colour)}"/>\n'

    dots, dot_radius = dots_and_radius(side)
    body = (rounded(0.03, 0.16, FRAME) + rounded(0.06, 0.13, PAPER) +
            polygon(offset_triangle(0.012), OUTLINE) + polygon(offset_triangle(-0.012), TRIANGLE))
    for x, y, hit in reversed(dots):
        body += f'  <circle cx="{n(x)}" cy="{n(y)}" r="{n(dot_radius)}" fill="{fill(HIT if hit else MISS)}"/>\n'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" '
            f'viewBox="0 0 {side} {side}">\n{body}</svg>\n')


def png_bytes(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def bmp_bytes(rows):
    size = len(rows)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    return header + pixels + bytes(mask)


def ico_bytes(images):
    offset = 6 + 16 * len(images)
    directory, data = b"", b""
    for size, image in images:
        side = 0 if size == 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return struct.pack("<HHH", 0, 1, len(images)) + directory + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "icons")
    os.makedirs(out, exist_ok=True)
    images = []
    for size in SIZES:
        rows = render(size)
        png = png_bytes(rows)
        with open(os.path.join(out, f"mcarea-{size}.png"), "wb") as f:
            f.write(png)
        images.append((size, png if size == 256 else bmp_bytes(rows)))
    with open(os.path.join(out, "mcarea.ico"), "wb") as f:
        f.write(ico_bytes(images))
    with open(os.path.join(out, "mcarea.svg"), "w", encoding="utf-8", newline="\n") as f:
        f.write(svg_text())


if __name__ == "__main__":
    main()
