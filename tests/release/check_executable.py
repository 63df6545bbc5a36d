#!/usr/bin/env python3
"""Checks a release morvel.exe without running it: the PE kind and flags, that it imports system
DLLs only, and that its resources are there.   check_executable.py EXE win32|win64"""
import struct
import sys

from report import report

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll",
               "comctl32.dll", "msvcrt.dll", "advapi32.dll"}
MACHINE = {"win32": 0x14C, "win64": 0x8664}
OPTIONAL_MAGIC = {"win32": 0x10B, "win64": 0x20B}
MANIFEST_ARCH = {"win32": b'processorArchitecture="x86"', "win64": b'processorArchitecture="amd64"'}
LARGE_ADDRESS_AWARE = 0x0020
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT = 0x0020, 0x0040, 0x0100
GUI_SUBSYSTEM = 2
RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 10, 14, 16, 24


class Image:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        (self.machine, sections, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.checksum_at = optional + 64
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.directory = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, virtual_size, address, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((address, max(virtual_size, raw_size), raw))

    def checksum(self):
        """The PE checksum as Windows computes it: 16-bit one's-complement sum of the image with
        the checksum field taken as zero, plus the file's length."""
        data = bytearray(self.data) + b"\0" * (len(self.data) % 2)
        data[self.checksum_at:self.checksum_at + 4] = b"\0\0\0\0"
        total = sum(struct.unpack_from(f"<{len(data) // 2}H", data))
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        return total + len(self.data)

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        rva, _ = self.directory[1]
        names, at = [], self.offset(rva)
        while True:
            descriptor = struct.unpack_from("<IIIII", self.data, at)
            if not any(descriptor):
                return names
            names.append(self.string(descriptor[3]))
            at += 20

    def resource_entries(self, base, table):
        """(id or name, offset of what it leads to, is a subdirectory) for one resource table."""
        named, numbered = struct.unpack_from("<HH", self.data, table + 12)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", self.data, table + 16 + 8 * i)
            if key & 0x80000000:
                at = base + (key & 0x7FFFFFFF)
                length = struct.unpack_from("<H", self.data, at)[0]
                key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield key, base + (target & 0x7FFFFFFF), bool(target & 0x80000000)

    def resources(self):
        """{type: {name: bytes}}, of the first language of each."""
        base = self.offset(self.directory[2][0])
        found = {}
        for kind, names, _ in self.resource_entries(base, base):
            found[kind] = {}
            for name, languages, _ in self.resource_entries(base, names):
                _, leaf, _ = next(self.resource_entries(base, languages))
                rva, size = struct.unpack_from("<II", self.data, leaf)
                found[kind][name] = self.data[self.offset(rva):self.offset(rva) + size]
        return found


def problems(path, arch):
    image = Image(open(path, "rb").read())
    if image.machine != MACHINE[arch] or image.magic != OPTIONAL_MAGIC[arch]:
        yield f"machine {image.machine:#x}, optional header {image.magic:#x}: not a {arch} image"
    if image.subsystem != GUI_SUBSYSTEM:
        yield f"subsystem {image.subsystem}, not the Windows GUI"
    wanted = {"DYNAMIC_BASE": DYNAMIC_BASE, "NX_COMPAT": NX_COMPAT}
    if arch == "win64":
        wanted["HIGH_ENTROPY_VA"] = HIGH_ENTROPY_VA
    for flag, bit in wanted.items():
        if not image.dll_characteristics & bit:
            yield f"no {flag}"
    if arch == "win32" and not image.characteristics & LARGE_ADDRESS_AWARE:
        yield "not large-address-aware"
    for dll in image.imports():
        if dll.lower() not in SYSTEM_DLLS:
            yield f"imports {dll}, which is no system DLL"
    # GNU ld sets the checksum, and signing keeps it right; lld leaves it 0, "not set".
    stored = struct.unpack_from("<I", image.data, image.checksum_at)[0]
    if stored not in (0, image.checksum()):
        yield f"PE checksum {stored:#x}, computed {image.checksum():#x}"
    resources = image.resources()
    expected = [(RT_GROUP_ICON, "MAINICON", "the icon"), (RT_VERSION, 1, "the version"),
                (RT_MANIFEST, 1, "the manifest"), (RT_RCDATA, "TFRMVELSA", "the form description")]
    for kind, name, what in expected:
        if not resources.get(kind, {}).get(name):
            yield f"no {what} resource"
    manifest = resources.get(RT_MANIFEST, {}).get(1, b"")
    if manifest.count(MANIFEST_ARCH[arch]) != 2:
        yield f"the manifest does not name {MANIFEST_ARCH[arch].decode()} for itself and common controls"
    if len(resources.get(RT_ICON, {})) < 2:
        yield "fewer than two icon images"


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in MACHINE:
        sys.exit(__doc__)
    report(sys.argv[1], problems(sys.argv[1], sys.argv[2]),
           f"{sys.argv[2]} GUI image, flags, checksum, system imports and resources as expected")


if __name__ == "__main__":
    main()
