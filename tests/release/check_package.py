#!/usr/bin/env python3
"""Checks a release zip against the exe it was made from: the entries and their order, the exe
byte for byte, read-mes that name the version and architecture with CR LF line ends, fixed times.
    check_package.py ZIP EXE"""
import os
import re
import sys
import zipfile

from report import report


def problems(zip_path, exe_path):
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
        for info in archive.infolist():
            if info.date_time != (1980, 1, 1, 0, 0, 0):
                yield f"{info.filename} has the time {info.date_time}"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    report(sys.argv[1], problems(sys.argv[1], sys.argv[2]),
           "entries, exe, read-mes and times as expected")


if __name__ == "__main__":
    main()
