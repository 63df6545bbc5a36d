#!/usr/bin/env python3
"""Checks a release zip against the exe it was made from: the entries and their order, the exe
byte for byte, read-mes that name the version and architecture with CR LF line ends, and every
entry dated by the time given (seconds since 1970, UTC: the commit's).
    check_package.py ZIP EXE EPOCH"""
import os
import re
import sys
import time
import zipfile

from report import report


def problems(zip_path, exe_path, epoch):
    match = re.fullmatch(r"morvel-(\d+\.\d+\.\d+)-(win32|win64)\.zip", os.path.basename(zip_path))
    if not match:
        yield "the name is not morvel-<version>-<win32|win64>.zip"
        return
    version, arch = match.groups()
    folder = f"morvel-{version}-{arch}"
    with zipfile.ZipFile(zip_path) as archive:
        names = [info.filename for info in archive.infolist()]
        wanted = [f"{folder}/morvel.exe", f"{folder}/README.txt", f"{folder}/README-ja.txt"]
        if names != wanted:
            yield f"entries {names}, wanted {wanted}"
            return
        if archive.read(wanted[0]) != open(exe_path, "rb").read():
            yield "the exe differs from the one built"
        for name in wanted[1:]:
            text = archive.read(name)
            if f"morvel {version} ({arch})".encode() not in text:
                yield f"{name} does not name morvel {version} ({arch})"
            if text.count(b"\n") != text.count(b"\r\n"):
                yield f"{name} has line ends other than CR LF"
        # A zip's times have two-second steps.
        wanted_time = time.gmtime(int(epoch) - int(epoch) % 2)[:6]
        for info in archive.infolist():
            if info.date_time != wanted_time:
                yield f"{info.filename} has the time {info.date_time}, not {wanted_time}"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    report(sys.argv[1], problems(*sys.argv[1:4]),
           "entries, exe, read-mes and times as expected")


if __name__ == "__main__":
    main()
