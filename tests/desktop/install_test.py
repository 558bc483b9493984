#!/usr/bin/env python3
"""The installed tree: every file in its place and in the package it belongs to, the desktop entry
and the software centre's metadata accepted by the validators, the icons the same pictures the
executable embeds, the manual pages compressed as Debian wants and free of formatter warnings, the
licence and changelog that travel with the programs agreeing with the sources, and no web or mail
address that the project does not own.

usage: install_test.py CHECK CMAKE BUILD_DIR SOURCE_DIR APP_ID VERSION
CHECK is one of: tree, entry, metainfo, manuals, licence, release. Exit 77 means a tool is missing
(skipped)."""
import configparser
import datetime
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CHECK, CMAKE, BUILD, SOURCE, APP_ID, VERSION = sys.argv[1:7]
SIZES = [16, 32, 48, 64, 128, 256]
PACKAGES = {"cli": "mcarea-cli", "window": "mcarea"}
# What each install component, and so each Debian package, holds. The lintian overrides go into
# the packages only, not into a plain install.
COMPONENTS = {
    "cli": {"bin/mcarea-cli", "share/man/man1/mcarea-cli.1.gz",
            "share/doc/mcarea-cli/mcarea-cli.schema.json",
            "share/bash-completion/completions/mcarea-cli"},
    "window": {
        "bin/mcarea", "share/man/man1/mcarea.1.gz",
        "bin/mcarea-plot", "share/man/man1/mcarea-plot.1.gz",
        "share/bash-completion/completions/mcarea-plot",
        f"share/applications/{APP_ID}.desktop",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    } | {f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in SIZES},
}
# The Python module, where the tree builds it: its package and its compiled part's name, which
# carries the interpreter's version.
_modules = [f for f in os.listdir(os.path.join(BUILD, "python", "mcarea"))
            if f.startswith("_mcarea") and f.endswith(".so")] \
    if os.path.isdir(os.path.join(BUILD, "python", "mcarea")) else []
# Below the test's prefixes (neither /usr nor /usr/local) it goes where a virtual environment
# there, or the user's own site for ~/.local, looks: the version's site-packages.
_version = re.search(r"cpython-3(\d+)", _modules[0])[1] if _modules else ""
SITE = f"lib/python3.{_version}/site-packages"
_dist_info = f"mcarea-{VERSION}.dist-info"
if _modules:
    PACKAGES["python"] = "python3-mcarea"
    COMPONENTS["python"] = {f"{SITE}/mcarea/{f}" for f in
                            ["__init__.py", "_errors.py", "_mcarea.pyi", "dask.py", "py.typed",
                             *_modules]}
    if os.path.isdir(os.path.join(BUILD, "python", _dist_info)):
        COMPONENTS["python"] |= {f"{SITE}/{_dist_info}/{f}" for f in
                                 os.listdir(os.path.join(BUILD, "python", _dist_info))}
for _component, _package in PACKAGES.items():
    COMPONENTS[_component] |= {f"share/doc/{_package}/copyright",
                               f"share/doc/{_package}/changelog.gz"}
COPYRIGHT_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
# The JSON report's schema names the dialect it is written in: an identifier, not an address of
# the project's.
JSON_SCHEMA_DIALECT = "https://json-schema.org/draft/2020-12/schema"
# And the scalable icon names its XML namespace, an identifier too.
SVG_NAMESPACE = "http://www.w3.org/2000/svg"
SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def need(tool, package):
    if shutil.which(tool) is None:
        print(f"SKIP: {tool} is missing (Debian package {package}, group 'desktop')")
        sys.exit(SKIP)


def install(prefix, component=None):
    command = [CMAKE, "--install", BUILD, "--prefix", prefix]
    if component:
        command += ["--component", component]
    got = subprocess.run(command, capture_output=True, text=True)
    if got.returncode != 0:
        fail("cmake --install failed:\n" + got.stdout + got.stderr)


def files(prefix):
    return {os.path.relpath(os.path.join(d, f), prefix)
            for d, _, names in os.walk(prefix) for f in names}


def read(*path):
    with open(os.path.join(*path), encoding="utf-8") as f:
        return f.read()


def gunzip(path):
    """The text of a file compressed as Debian wants it: gzip -9n, no name, no time."""
    with open(path, "rb") as f:
        data = f.read()
    # magic, deflate, no flags (so no file name), time 0, extra flags 2 (maximum compression)
    if data[:10] != b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03":
        fail(f"{path} is not compressed with gzip -9n: header {data[:10].hex()}")
    return gzip.decompress(data).decode("utf-8")


def newest_release():
    """(version, date, items) of the newest entry of CHANGELOG.md."""
    text = read(SOURCE, "CHANGELOG.md")
    version, date = re.search(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)$", text, re.M).groups()
    section = text.split(f"## {version} ")[1].split("\n## ")[0].split("\n", 1)[1]
    items = [" ".join(p.split()).removeprefix("- ").replace("`", "")
             for p in re.split(r"\n\s*\n|\n(?=- )", section) if p.strip()]
    return version, date, items


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail(path + " is no PNG")
    return struct.unpack(">II", head[16:24])


def same_files(what, found, expected):
    if found != expected:
        fail(f"{what} differs: missing {sorted(expected - found)}, "
             f"unexpected {sorted(found - expected)}")


def check_tree(prefix):
    # Every installed file belongs to one package: a file of no component would be left out of
    # both packages, one of both would make them conflict.
    same_files("the installed tree", files(prefix), set.union(*COMPONENTS.values()))
    for component, package in PACKAGES.items():
        with tempfile.TemporaryDirectory() as alone:
            install(alone, component)
            same_files(f"the {component} component", files(alone),
                       COMPONENTS[component] | {f"share/lintian/overrides/{package}"})
    for program in ("bin/mcarea", "bin/mcarea-cli", "bin/mcarea-plot"):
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
    if "python" in PACKAGES:
        check_user_site()


def check_user_site():
    """Installed with --prefix ~/.local, the module is found by the python3 it is built for
    without PYTHONPATH: it is in that user's own site folder."""
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
        python = re.search(r"^MCAREA_PYTHON_EXECUTABLE:\w+=(.*)$", f.read(), re.M)[1]
    with tempfile.TemporaryDirectory() as home:
        install(os.path.join(home, ".local"), "python")
        env = {k: v for k, v in os.environ.items() if not k.startswith("PYTHON")}
        got = subprocess.run([python, "-c", "import mcarea; print(mcarea.__file__)"],
                             capture_output=True, text=True, cwd="/", env={**env, "HOME": home})
        if got.returncode != 0 or not got.stdout.startswith(os.path.join(home, ".local", SITE)):
            fail(f"{python} did not find the module below ~/.local: {got.stdout!r} {got.stderr!r}")


def check_entry(prefix):
    need("desktop-file-validate", "desktop-file-utils")
    path = os.path.join(prefix, f"share/applications/{APP_ID}.desktop")
    got = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    print(got.stdout + got.stderr)
    # Hints too: two main categories, for one, would put the entry into two menus.
    if got.returncode != 0 or re.search(r"\b(error|warning|hint):", got.stdout):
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
    if e["Categories"].rstrip(";").split(";") != ["Education", "Math"]:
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
    # The batch front end is in a package of its own.
    binaries = sorted(b.text for b in root.iter("binary"))
    if binaries != ["mcarea"]:
        fail(f"metadata provides {binaries}")
    if root.findtext("project_license") != "MIT":
        fail("the metadata's licence is " + str(root.findtext("project_license")))


def check_manuals(prefix):
    need("man", "man-db")
    for page in ("mcarea", "mcarea-cli", "mcarea-plot"):
        path = os.path.join(prefix, f"share/man/man1/{page}.1.gz")
        if "\n.SH ENVIRONMENT\n" not in gunzip(path):
            fail(f"{page}.1 has no ENVIRONMENT section")
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        got = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                             env=env)
        if got.returncode != 0 or got.stderr.strip():
            fail(f"{page}.1 does not format cleanly:\n{got.stderr}")
        if not got.stdout.lstrip().startswith(page.upper() + "(1)"):
            fail(f"{page}.1 has a wrong title line: {got.stdout[:60]!r}")


def check_licence(prefix):
    # The copyright file in Debian's machine-readable format, with the licence text of LICENSE.
    licence = read(SOURCE, "LICENSE").splitlines()
    holder = licence[2].removeprefix("Copyright (c) ")
    terms = "\n".join(licence[4:]).strip()
    for package in PACKAGES.values():
        text = read(prefix, f"share/doc/{package}/copyright")
        paragraphs = [dict(re.findall(r"^([\w-]+): ?(.*(?:\n .*)*)", p, re.M))
                      for p in text.split("\n\n")]
        header, covered, stand_alone = paragraphs
        if header.get("Format") != COPYRIGHT_FORMAT or header.get("Upstream-Name") != "mcarea":
            fail(f"{package}: the copyright file's header is {header}")
        if covered.get("Files") != "*" or covered.get("Copyright") != holder or \
                covered.get("License") != "MIT":
            fail(f"{package}: the copyright file covers {covered}")
        body = stand_alone.get("License", "").split("\n")
        given = "\n".join("" if l == " ." else l[1:] for l in body[1:])
        if body[0] != "MIT" or given != terms:
            fail(f"{package}: the copyright file's licence text is not LICENSE's")
    # Whatever the package installs names no web or mail address: the project has none yet.
    address = re.compile(r"\w+://\S+|[\w.+-]+@[\w-]+\.[\w.]+")
    for name in files(prefix):
        path = os.path.join(prefix, name)
        if name.endswith((".png", ".so")) or name.startswith("bin/"):
            continue
        text = gunzip(path) if name.endswith(".gz") else read(path)
        found = ({a.rstrip('",') for a in address.findall(text)} -
                 {COPYRIGHT_FORMAT, JSON_SCHEMA_DIALECT, SVG_NAMESPACE})
        if found:
            fail(f"{name} names addresses: {sorted(found)}")


def check_release(prefix):
    # CHANGELOG.md's newest release is the version built, and the Debian changelog, the
    # metadata and the manual pages describe that release.
    version, date, items = newest_release()
    if version != VERSION:
        fail(f"CHANGELOG.md's newest release is {version}, the build's version {VERSION}")
    for package in PACKAGES.values():
        text = gunzip(os.path.join(prefix, f"share/doc/{package}/changelog.gz"))
        lines = text.splitlines()
        if lines[0] != f"mcarea ({VERSION}) unstable; urgency=medium":
            fail(f"{package}: the changelog begins {lines[0]!r}")
        trailer = next(line for line in lines if line.startswith(" -- "))
        day = datetime.date.fromisoformat(date).strftime("%a, %d %b %Y").replace(" 0", " ")
        if not trailer.endswith(f"  {day} 00:00:00 +0000"):
            fail(f"{package}: the changelog's newest entry is not signed on {date}: {trailer}")
        newest = text.split("\n\n")[1]
        given = [" ".join(item.split()) for item in newest.split("  * ") if item.strip()]
        if given != items:
            fail(f"{package}: the changelog's items are {given}, not CHANGELOG.md's {items}")
        if max(map(len, lines)) > 80:
            fail(f"{package}: the changelog has lines over 80 characters")
    root = ET.parse(os.path.join(prefix, f"share/metainfo/{APP_ID}.metainfo.xml")).getroot()
    release = root.find("releases/release")
    if (release.get("version"), release.get("date")) != (version, date):
        fail(f"the metadata's newest release is {release.attrib}")
    if not release.findtext("description/p"):
        fail("the metadata's release has no description")
    for page in ("mcarea", "mcarea-cli", "mcarea-plot"):
        title = gunzip(os.path.join(prefix, f"share/man/man1/{page}.1.gz")).splitlines()[0]
        if f' {date} "mcarea {version}" ' not in title:
            fail(f"{page}.1 is not dated for the release: {title}")


def main():
    with tempfile.TemporaryDirectory() as prefix:
        install(prefix)
        {"tree": check_tree, "entry": check_entry, "metainfo": check_metainfo,
         "manuals": check_manuals, "licence": check_licence,
         "release": check_release}[CHECK](prefix)
    print("ok: " + CHECK)


if __name__ == "__main__":
    main()
