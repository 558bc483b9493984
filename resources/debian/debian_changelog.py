#!/usr/bin/env python3
"""Writes CHANGELOG.md in Debian's changelog format, for a package's share/doc/PACKAGE/changelog.

usage: debian_changelog.py CHANGELOG.md PACKAGE VERSION MAINTAINER OUTPUT

Each "## VERSION (YYYY-MM-DD)" section becomes one entry dated that day at midnight UTC, so the
output depends on the file alone. Its paragraphs and list items become the entry's items, their
Markdown code quotes dropped. Fails when the newest entry is not VERSION: a release must say
what it changed."""
import datetime
import email.utils
import re
import sys
import textwrap

HEADING = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)$")


def releases(text):
    """[(version, date, [item text, ...])] in the file's order."""
    found = []
    item = None
    for line in text.splitlines():
        heading = HEADING.match(line)
        if heading:
            found.append((heading[1], datetime.date.fromisoformat(heading[2]), []))
            item = None
        elif not found or line.startswith("#"):
            continue
        elif not line.strip():
            item = None
        elif item is None or line.startswith("- "):
            item = [line.removeprefix("- ").strip()]
            found[-1][2].append(item)
        else:
            item.append(line.strip())
    return [(v, d, [" ".join(i).replace("`", "") for i in items]) for v, d, items in found]


def entry(package, version, date, items, maintainer):
    lines = [f"{package} ({version}) unstable; urgency=medium", ""]
    for item in items:
        lines += textwrap.wrap(item, 78, initial_indent="  * ", subsequent_indent="    ",
                               break_on_hyphens=False)
    when = datetime.datetime.combine(date, datetime.time(), datetime.timezone.utc)
    lines += ["", f" -- {maintainer}  {email.utils.format_datetime(when)}"]
    return "\n".join(lines) + "\n"


def main():
    source, package, version, maintainer, output = sys.argv[1:6]
    with open(source, encoding="utf-8") as f:
        found = releases(f.read())
    if not found or found[0][0] != version:
        newest = found[0][0] if found else "none"
        sys.exit(f"{source}: the newest release is {newest}, not {version}")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(entry(package, v, d, items, maintainer) for v, d, items in found))


if __name__ == "__main__":
    main()
