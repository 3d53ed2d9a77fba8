#!/usr/bin/env python3
"""Builds the add-in package, a ZIP archive in the platform's add-in package format, beside
it the debug package and SHA256SUMS, and checks them.

  package.py build ARCHIVE OS:ARCH:FILE ...   (OS Windows or Linux, ARCH i386 or x86_64)
  package.py check ARCHIVE

ARCHIVE holds MANIFEST.XML and the libraries, which are stripped; NAME-debug.zip beside it
holds each library's debug file (FILE.debug, beside FILE in the build); SHA256SUMS in the
same folder lists both archives as `sha256sum -c` reads it. The check finds MANIFEST.XML
naming every library inside and nothing else there, no debug section in a library, each
library's debug link matching its debug file, and the checksums matching the archives.

The archives are reproducible: entries in a fixed order with fixed times and attributes.
"""
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
import zlib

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


def debug_archive_of(path):
    return re.sub(r"(\.zip)?$", "-debug.zip", path, count=1)


def checksums_of(path):
    return os.path.join(os.path.dirname(path), "SHA256SUMS")


def read(file):
    with open(file, "rb") as f:
        return f.read()


def sha256(file):
    return hashlib.sha256(read(file)).hexdigest()


def build(path, specs):
    components = []
    for spec in specs:
        os_name, arch, file = spec.split(":", 2)
        components.append((os_name, arch, os.path.basename(file), file))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with zipfile.ZipFile(path, "w") as archive:
        add(archive, "MANIFEST.XML", manifest([c[:3] for c in components]))
        for _, _, name, file in components:
            add(archive, name, read(file))
    debug_path = debug_archive_of(path)
    with zipfile.ZipFile(debug_path, "w") as archive:
        for _, _, name, file in components:
            add(archive, name + ".debug", read(file + ".debug"))
    with open(checksums_of(path), "w") as sums:
        for archive_path in (path, debug_path):
            sums.write(f"{sha256(archive_path)}  {os.path.basename(archive_path)}\n")
    print(f"package: {path}, {debug_path}, {checksums_of(path)}")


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


def binutils(tool, *arguments):
    """The output of objdump or objcopy (this machine's, which reads ELF and PE alike)."""
    done = subprocess.run([tool, *arguments], capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C"))
    if done.returncode != 0:
        raise RuntimeError(f"{tool} failed: {done.stderr.strip()}")
    return done.stdout


def stripping_problems(name, data, debug_files):
    """What is wrong with a library's stripping: a debug section left in it, or a debug link
    that names no debug file of the debug package or one whose checksum differs."""
    with tempfile.TemporaryDirectory() as folder:
        library = os.path.join(folder, name)
        with open(library, "wb") as f:
            f.write(data)
        sections = re.findall(r"^ *\d+ (\S+)", binutils("objdump", "-h", library), re.M)
        left = [section for section in sections if re.match(r"\.(z?debug_|stab)", section)]
        if left:
            return [f"{name}: debug sections left in it: {', '.join(left)}"]
        if ".gnu_debuglink" not in sections:
            return [f"{name}: no debug link"]
        link = os.path.join(folder, "link")
        binutils("objcopy", f"--dump-section=.gnu_debuglink={link}", library,
                 os.path.join(folder, "copy"))
        link_data = read(link)
    # The link: the debug file's name, a zero, padding to 4 bytes, the file's CRC-32.
    linked = link_data.split(b"\0", 1)[0].decode()
    crc = struct.unpack_from("<I", link_data, len(link_data) - 4)[0]
    if linked not in debug_files:
        return [f"{name}: links to {linked}, which the debug package does not hold"]
    if zlib.crc32(debug_files[linked]) != crc:
        return [f"{name}: its debug link's checksum does not match {linked}"]
    return []


def checksum_problems(path):
    sums_path = checksums_of(path)
    if not os.path.exists(sums_path):
        return [f"{sums_path} is missing"]
    listed = {}
    for line in read(sums_path).decode().splitlines():
        digest, _, name = line.partition("  ")
        listed[name] = digest
    folder = os.path.dirname(path)
    problems = []
    for archive_path in (path, debug_archive_of(path)):
        name = os.path.basename(archive_path)
        if name not in listed:
            problems.append(f"{sums_path} does not list {name}")
        elif listed[name] != sha256(os.path.join(folder, name)):
            problems.append(f"{name}: its SHA-256 differs from the one in {sums_path}")
    return problems


def check(path):
    problems = []
    debug_path = debug_archive_of(path)
    if not os.path.exists(debug_path):
        return [f"{debug_path}, the debug package, is missing"]
    with zipfile.ZipFile(debug_path) as archive:
        debug_files = {name: archive.read(name) for name in archive.namelist()}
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
            data = archive.read(name)
            kind = binary_kind(data)
            if kind != (attrs.get("os"), attrs.get("arch")):
                problems.append(f"{name}: manifest says {attrs.get('os')}/{attrs.get('arch')}, file is {kind}")
            problems += stripping_problems(name, data, debug_files)
        for name in names:
            if name != "MANIFEST.XML" and name not in listed:
                problems.append(f"{name}: in the archive but not in the manifest")
        if not listed:
            problems.append("the manifest lists no component")
    unmatched = set(debug_files) - {name + ".debug" for name in listed}
    problems += [f"{debug_path}: {name} belongs to no library" for name in sorted(unmatched)]
    return problems + checksum_problems(path)


def main(argv):
    if len(argv) >= 3 and argv[1] == "build":
        build(argv[2], argv[3:])
        return 0
    if len(argv) == 3 and argv[1] == "check":
        problems = check(argv[2])
        for problem in problems:
            print(f"package check: {problem}", file=sys.stderr)
        if not problems:
            print(f"package check: {argv[2]}: manifest matches its files, stripped libraries "
                  "linked to the debug package's files, checksums match")
        return 1 if problems else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
