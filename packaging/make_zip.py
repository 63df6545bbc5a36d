#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on its contents and the time it is dated by: entries in the
order given, all with that time (seconds since 1970, UTC, as SOURCE_DATE_EPOCH gives it), fixed
attributes. Read-me texts go in with CR LF ends, and as UTF-8 with a byte-order mark where they are
not plain ASCII, so that Notepad reads them right on any Windows.
    make_zip.py OUT.zip EPOCH FOLDER SOURCE:NAME..."""
import sys
import time
import zipfile

ARCHIVE_ATTRIBUTE = 0x20


def zip_time(epoch):
    """The entries' time: UTC, as a zip holds it (even seconds, no earlier than 1980)."""
    year, month, day, hour, minute, second = time.gmtime(int(epoch))[:6]
    if year < 1980:
        return (1980, 1, 1, 0, 0, 0)
    return (year, month, day, hour, minute, second - second % 2)


def entry_bytes(source, name):
    data = open(source, "rb").read()
    if not name.endswith(".txt"):
        return data
    text = data.decode("utf-8").lstrip("\ufeff").replace("\r\n", "\n").replace("\n", "\r\n")
    return ("\ufeff" + text if not text.isascii() else text).encode("utf-8")


def main():
    if len(sys.argv) < 5 or not sys.argv[2].isdigit():
        sys.exit(__doc__)
    out, epoch, folder, entries = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with zipfile.ZipFile(out, "w") as archive:
        for entry in entries:
            source, name = entry.rsplit(":", 1)
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=zip_time(epoch))
            info.create_system = 0
            info.external_attr = ARCHIVE_ATTRIBUTE
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, entry_bytes(source, name), compresslevel=9)


if __name__ == "__main__":
    main()
