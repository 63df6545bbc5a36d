#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on its contents: entries in the order given, one fixed time,
fixed attributes. Read-me texts go in with CR LF ends, and as UTF-8 with a byte-order mark where
they are not plain ASCII, so that Notepad reads them right on any Windows.
    make_zip.py OUT.zip FOLDER SOURCE:NAME..."""
import sys
import zipfile

FIXED_TIME = (1980, 1, 1, 0, 0, 0)
ARCHIVE_ATTRIBUTE = 0x20


def entry_bytes(source, name):
    data = open(source, "rb").read()
    if not name.endswith(".txt"):
        return data
    text = data.decode("utf-8").lstrip("\ufeff").replace("\r\n", "\n").replace("\n", "\r\n")
    return ("\ufeff" + text if not text.isascii() else text).encode("utf-8")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out, folder, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
    with zipfile.ZipFile(out, "w") as archive:
        for entry in entries:
            source, name = entry.rsplit(":", 1)
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=FIXED_TIME)
            info.create_system = 0
            info.external_attr = ARCHIVE_ATTRIBUTE
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, entry_bytes(source, name), compresslevel=9)


if __name__ == "__main__":
    main()
