#!/usr/bin/env python3
"""The installed tree: every file in its place, the desktop entry and the software centre's
metadata accepted by the validators, the icons the same pictures the executable embeds, and the
manual pages free of formatter warnings.

usage: install_test.py CHECK CMAKE BUILD_DIR SOURCE_DIR APP_ID
CHECK is one of: tree, entry, metainfo, manuals. Exit 77 means a tool is missing (skipped)."""
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CHECK, CMAKE, BUILD, SOURCE, APP_ID = sys.argv[1:6]
SIZES = [16, 32, 48, 64, 128, 256]
SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def need(tool, package):
    if shutil.which(tool) is None:
        print(f"SKIP: {tool} is missing (Debian package {package}, group 'desktop')")
        sys.exit(SKIP)


def install(prefix):
    got = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], capture_output=True,
                         text=True)
    if got.returncode != 0:
        fail("cmake --install failed:\n" + got.stdout + got.stderr)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail(path + " is no PNG")
    return struct.unpack(">II", head[16:24])


def check_tree(prefix):
    expected = {
        "bin/mcarea", "bin/mcarea-cli",
        f"share/applications/{APP_ID}.desktop",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        "share/man/man1/mcarea.1", "share/man/man1/mcarea-cli.1",
    } | {f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in SIZES}
    found = {os.path.relpath(os.path.join(d, f), prefix)
             for d, _, files in os.walk(prefix) for f in files}
    if found != expected:
        fail(f"installed tree differs: missing {sorted(expected - found)}, "
             f"unexpected {sorted(found - expected)}")
    for program in ("bin/mcarea", "bin/mcarea-cli"):
        if not os.access(os.path.join(prefix, program), os.X_OK):
            fail(program + " is not executable")
    with open(os.path.join(prefix, "bin/mcarea"), "rb") as f:
        window = f.read()
    for s in SIZES:
        icon = os.path.join(prefix, f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png")
        if png_size(icon) != (s, s):
            fail(f"{icon} is {png_size(icon)}, not {s}x{s}")
        with open(icon, "rb") as f:
            picture = f.read()
        if picture not in window:
            fail(f"the {s}x{s} icon is not the picture the executable embeds")
    got = subprocess.run([os.path.join(prefix, "bin/mcarea-cli"), "--seed", "1", "--", "1000"],
                         capture_output=True, text=True)
    if got.returncode != 0 or got.stdout != "1.044\n":
        fail(f"installed mcarea-cli gave {got.returncode} {got.stdout!r} {got.stderr!r}")


def check_entry(prefix):
    need("desktop-file-validate", "desktop-file-utils")
    path = os.path.join(prefix, f"share/applications/{APP_ID}.desktop")
    got = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    print(got.stdout + got.stderr)
    # Hints are advice (two main categories are asked for); errors and warnings fail.
    if got.returncode != 0 or "error:" in got.stdout or "warning:" in got.stdout:
        fail("desktop-file-validate rejects the entry")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    e = entry["Desktop Entry"]
    for key in ("Name", "Comment", "Icon", "Exec", "Categories"):
        if not e.get(key):
            fail(f"the entry has no {key}")
    if e["Icon"] != APP_ID:
        fail("the entry's icon is not the installed icon name")
    if not os.path.exists(os.path.join(prefix, "bin", e["Exec"].split()[0])):
        fail("the entry runs a program that is not installed: " + e["Exec"])
    if e["Categories"].rstrip(";").split(";")[:3] != ["Education", "Science", "Math"]:
        fail("categories are " + e["Categories"])


def check_metainfo(prefix):
    need("appstreamcli", "appstream")
    path = os.path.join(prefix, f"share/metainfo/{APP_ID}.metainfo.xml")
    got = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", path],
                         capture_output=True, text=True)
    print(got.stdout + got.stderr)
    if got.returncode != 0:
        fail("appstreamcli rejects the metadata")
    root = ET.parse(path).getroot()
    if root.findtext("id") != APP_ID:
        fail("metadata id is " + str(root.findtext("id")))
    if root.findtext("launchable") != APP_ID + ".desktop":
        fail("metadata launches " + str(root.findtext("launchable")))
    binaries = sorted(b.text for b in root.iter("binary"))
    if binaries != ["mcarea", "mcarea-cli"]:
        fail(f"metadata provides {binaries}")
    # The screenshot is the README's, published with the source tree.
    image = root.findtext("screenshots/screenshot/image") or ""
    if not image.endswith("/docs/screenshot.png"):
        fail("the screenshot is not the README's: " + image)
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        if "(docs/screenshot.png)" not in f.read():
            fail("the README shows no docs/screenshot.png")
    if png_size(os.path.join(SOURCE, "docs/screenshot.png"))[0] < 100:
        fail("docs/screenshot.png is too small to be the window")


def check_manuals(prefix):
    need("man", "man-db")
    for page in ("mcarea", "mcarea-cli"):
        path = os.path.join(prefix, f"share/man/man1/{page}.1")
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        got = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                             env=env)
        if got.returncode != 0 or got.stderr.strip():
            fail(f"{page}.1 does not format cleanly:\n{got.stderr}")
        if not got.stdout.lstrip().startswith(page.upper() + "(1)"):
            fail(f"{page}.1 has a wrong title line: {got.stdout[:60]!r}")


def main():
    with tempfile.TemporaryDirectory() as prefix:
        install(prefix)
        {"tree": check_tree, "entry": check_entry, "metainfo": check_metainfo,
         "manuals": check_manuals}[CHECK](prefix)
    print("ok: " + CHECK)


if __name__ == "__main__":
    main()
