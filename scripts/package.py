#!/usr/bin/env python3
"""Builds the add-in package, a ZIP archive in the platform's add-in package format, and
checks one: MANIFEST.XML at the root names every library inside, and nothing else is there.

  package.py build ARCHIVE OS:ARCH:FILE ...   (OS Windows or Linux, ARCH i386 or x86_64)
  package.py check ARCHIVE

The archive is reproducible: entries in a fixed order with fixed times and attributes.
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

NAMESPACE = "http://v8.1c.ru/8.2/addin/bundle"
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def manifest(components):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f'<bundle xmlns="{NAMESPACE}">']
    for os_name, arch, name in components:
        lines.append(f'  <component os="{os_name}" path="{name}" type="native" arch="{arch}"/>')
    lines.append("</bundle>")
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def add(archive, name, data):
    info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    info.create_system = 3
    archive.writestr(info, data, compresslevel=9)


def build(path, specs):
    components = []
    for spec in specs:
        os_name, arch, file = spec.split(":", 2)
        components.append((os_name, arch, os.path.basename(file), file))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with zipfile.ZipFile(path, "w") as archive:
        add(archive, "MANIFEST.XML", manifest([c[:3] for c in components]))
        for _, _, name, file in components:
            with open(file, "rb") as f:
                add(archive, name, f.read())
    print(f"package: {path}")


def binary_kind(data):
    """(os, arch) of a PE or ELF image, or None."""
    if data[:4] == b"\x7fELF":
        machine = struct.unpack_from("<H", data, 18)[0]
        return ("Linux", {0x3E: "x86_64", 0x03: "i386"}.get(machine))
    if data[:2] == b"MZ":
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] == b"PE\0\0":
            machine = struct.unpack_from("<H", data, pe + 4)[0]
            return ("Windows", {0x8664: "x86_64", 0x14C: "i386"}.get(machine))
    return None


def check(path):
    problems = []
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        if "MANIFEST.XML" not in names:
            return [f"{path}: no MANIFEST.XML at the root"]
        root = ET.fromstring(archive.read("MANIFEST.XML"))
        if root.tag != f"{{{NAMESPACE}}}bundle":
            problems.append(f"root element is {root.tag}, not bundle in {NAMESPACE}")
        listed = []
        for component in root:
            attrs = component.attrib
            name = attrs.get("path", "")
            listed.append(name)
            if attrs.get("type") != "native":
                problems.append(f"{name}: type {attrs.get('type')!r}, not 'native'")
            if name not in names:
                problems.append(f"{name}: listed but not in the archive")
                continue
            kind = binary_kind(archive.read(name))
            if kind != (attrs.get("os"), attrs.get("arch")):
                problems.append(f"{name}: manifest says {attrs.get('os')}/{attrs.get('arch')}, file is {kind}")
        for name in names:
            if name != "MANIFEST.XML" and name not in listed:
                problems.append(f"{name}: in the archive but not in the manifest")
        if not listed:
            problems.append("the manifest lists no component")
    return problems


def main(argv):
    if len(argv) >= 3 and argv[1] == "build":
        build(argv[2], argv[3:])
        return 0
    if len(argv) == 3 and argv[1] == "check":
        problems = check(argv[2])
        for problem in problems:
            print(f"package check: {problem}", file=sys.stderr)
        if not problems:
            print(f"package check: {argv[2]}: manifest matches its files")
        return 1 if problems else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
