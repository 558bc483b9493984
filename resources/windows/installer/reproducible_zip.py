"""Rewrites a zip file so that its bytes depend on its contents alone: entries sorted by name
(each folder before what it holds), every time the release's (SOURCE_DATE_EPOCH, in UTC), the
permissions 0644 or 0755, no owner or other extra fields, deflate at level 9.

usage: reproducible_zip.py ZIP   (SOURCE_DATE_EPOCH in the environment)"""

import os
import sys
import time
import zipfile


def rewrite(path, epoch):
    # A zip's times are two-second steps from 1980 on.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    names = {info.filename for info, _ in entries}
    for info, _ in list(entries):
        parts = info.filename.rstrip("/").split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            folder = "/".join(parts[:depth]) + "/"
            if folder not in names:
                names.add(folder)
                entries.append((zipfile.ZipInfo(folder), b""))
    entries.sort(key=lambda entry: entry[0].filename)
    temporary = path + ".tmp"
    with zipfile.ZipFile(temporary, "w") as target:
        for info, data in entries:
            folder = info.filename.endswith("/")
            executable = not folder and (info.external_attr >> 16) & 0o111
            mode = 0o40755 if folder else 0o100755 if executable else 0o100644
            clean = zipfile.ZipInfo(info.filename, date_time=stamp)
            clean.create_system = 3  # the permissions are Unix ones
            clean.external_attr = (mode << 16) | (0x10 if folder else 0)
            clean.compress_type = zipfile.ZIP_STORED if folder else zipfile.ZIP_DEFLATED
            target.writestr(clean, data, compresslevel=9)
    os.replace(temporary, path)


if __name__ == "__main__":
    rewrite(sys.argv[1], int(os.environ["SOURCE_DATE_EPOCH"]))
