#!/usr/bin/env python3
"""Builds the add-in package, a ZIP archive in the platform's add-in package format, beside
it the debug package, orvane-host's packages and SHA256SUMS, and checks them.

  package.py tool TOOL_ARCHIVE EXECUTABLE README [RUNNER ...]
  package.py build ARCHIVE OS:ARCH:FILE ... tool:TOOL_ARCHIVE ...
                                              (OS Windows or Linux, ARCH i386 or x86_64)
  package.py check ARCHIVE

A tool archive, orvane-host-VERSION-SYSTEM.zip for Windows (SYSTEM windows-x64, windows-x86)
or .tar.gz for Linux (linux-x86_64, linux-x86), holds the stripped executable (its run bit set
on Linux) and README.txt (UTF-8; for Windows with a byte-order mark and CR LF line ends, as
Notepad wants them). A tarball holds them in one folder of its own name, as tarballs do; a
zip at its root, since Explorer's "Extract All" puts them in a folder named after the zip
itself. README.txt is the system's part of README with the program's --help (run through
RUNNER, Wine for a Windows program, when given). VERSION is the tree's VERSION.

ARCHIVE holds MANIFEST.XML and the libraries, which are stripped; NAME-debug.zip beside it
holds each library's debug file (FILE.debug, beside FILE in the build) and each tool's, in
a folder named after the tool archive, where unpacking it puts the program, so that both
unpacked in one place put it beside the program;
the tool archives are copied beside ARCHIVE; SHA256SUMS in the same folder lists every
archive as `sha256sum -c` reads it. The check finds MANIFEST.XML naming every library inside
and nothing else there, the four tool archives of this version and nothing else in them, no
debug section in a library or program, each one's debug link matching its debug file, the
version in the libraries and programs, and the checksums matching every archive.

The archives are reproducible: entries in a fixed order with fixed times and attributes.
"""
import gzip
import hashlib
import io
import os
import re
import struct
import subprocess
import sys
import tarfile
import tempfile
import xml.etree.ElementTree as ET
import zipfile
import zlib

NAMESPACE = "http://v8.1c.ru/8.2/addin/bundle"
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
FIXED_TIMESTAMP = 315532800  # the same moment, 1980-01-01 00:00:00 UTC
TREE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The tool's systems: the (OS, ARCH) of the executable, and the archive's kind.
TOOL_SYSTEMS = {
    "windows-x64": (("Windows", "x86_64"), "zip"),
    "windows-x86": (("Windows", "i386"), "zip"),
    "linux-x86_64": (("Linux", "x86_64"), "tar.gz"),
    "linux-x86": (("Linux", "i386"), "tar.gz"),
}
TOOL_ARCHIVE = re.compile(rf"^orvane-host-(?P<version>.+)-(?P<system>{'|'.join(TOOL_SYSTEMS)})"
                          r"\.(?P<kind>zip|tar\.gz)$")


def manifest(components):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f'<bundle xmlns="{NAMESPACE}">']
    for os_name, arch, name in components:
        lines.append(f'  <component os="{os_name}" path="{name}" type="native" arch="{arch}"/>')
    lines.append("</bundle>")
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def add(archive, name, data, mode=0o644):
    info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = mode << 16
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


def version():
    return read(os.path.join(TREE, "VERSION")).decode().strip()


# A README's parts for one system: between "[windows]" or "[linux]" and the next such line
# ("[end]" closes the last); the rest is for both.
README_PART = re.compile(r"^\[(windows|linux|end)\]\n", re.M)
# The log the README's steps read: where a tester's add-in writes it, as they type it.
README_LOG = {"zip": r"C:\Temp\kkt.log", "tar.gz": "~/kkt.log"}


def tool_readme(text, archive, kind, help_text):
    """README.txt for a tool archive, as the system's own editor reads it: on Windows with a
    byte-order mark and CR LF line ends (an older Notepad takes UTF-8 without the mark for
    the ANSI code page)."""
    system = "windows" if kind == "zip" else "linux"
    pieces = README_PART.split(text)
    text = pieces[0] + "".join(body for part, body in zip(pieces[1::2], pieces[2::2])
                               if part in (system, "end"))
    for name, value in (("{version}", version()), ("{archive}", archive),
                        ("{folder}", tool_folder(archive)), ("{log}", README_LOG[kind]),
                        ("{help}", help_text.rstrip("\n"))):
        text = text.replace(name, value)
    if kind == "zip":
        return b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")
    return text.encode("utf-8")


def tar_entry(name, mode, data=None):
    info = tarfile.TarInfo(name)
    info.mode, info.mtime, info.uid, info.gid, info.uname, info.gname = (
        mode, FIXED_TIMESTAMP, 0, 0, "", "")
    if data is None:
        info.type = tarfile.DIRTYPE
    else:
        info.size = len(data)
    return info, (io.BytesIO(data) if data is not None else None)


def program_help(executable, runner):
    """What the program prints for --help, with LF line ends."""
    done = subprocess.run(runner + [executable, "--help"], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=600)
    if done.returncode != 0 or not done.stdout:
        raise SystemExit(f"package.py: {executable} --help failed: {done.stderr.decode()}")
    return done.stdout.decode("utf-8").replace("\r\n", "\n")


def tool(path, executable, readme, runner):
    """orvane-host's archive for one system: the program and README.txt, in its folder for a
    tarball, at its root for a zip."""
    name = os.path.basename(path)
    match = TOOL_ARCHIVE.match(name)
    if not match or match["version"] != version():
        raise SystemExit(f"package.py: {name} is not orvane-host-{version()}-SYSTEM.zip|tar.gz")
    kind = match["kind"]
    folder = tool_folder(name)
    program = f"{folder}/{os.path.basename(executable)}"
    text = tool_readme(read(readme).decode("utf-8"), name, kind,
                       program_help(executable, runner))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    if kind == "zip":
        with zipfile.ZipFile(path, "w") as archive:
            add(archive, os.path.basename(executable), read(executable), 0o755)
            add(archive, "README.txt", text)
        return
    content = io.BytesIO()
    with tarfile.open(fileobj=content, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        archive.addfile(*tar_entry(folder, 0o755))
        archive.addfile(*tar_entry(program, 0o755, read(executable)))
        archive.addfile(*tar_entry(f"{folder}/README.txt", 0o644, text))
    with open(path, "wb") as file, gzip.GzipFile("", "wb", 9, file, mtime=0) as packed:
        packed.write(content.getvalue())


def tool_members(path):
    """A tool archive's entries: {name: (mode, bytes or None for a folder, kind)}, where kind
    is "file", "folder" or what else the entry is (a link, a device)."""
    members = {}
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            for info in archive.infolist():
                folder = info.filename.endswith("/")
                members[info.filename.rstrip("/")] = (
                    (info.external_attr >> 16) & 0o7777,
                    None if folder else archive.read(info), "folder" if folder else "file")
        return members
    with tarfile.open(path, "r:gz") as archive:
        for info in archive.getmembers():
            kind = "file" if info.isfile() else "folder" if info.isdir() else "other"
            data = archive.extractfile(info).read() if info.isfile() else None
            members[info.name] = (info.mode, data, kind)
    return members


def tool_folder(name):
    """The folder a tool archive's program is in once unpacked: the tarball's own folder, or
    the one named after the zip that "Extract All" makes."""
    return re.sub(r"\.(zip|tar\.gz)$", "", os.path.basename(name))


def tool_program(path):
    """A tool archive's program: its entry name and its path once unpacked."""
    for name, (_, _, kind) in tool_members(path).items():
        if kind == "file" and os.path.basename(name) in ("orvane-host", "orvane-host.exe"):
            return name, f"{tool_folder(path)}/{os.path.basename(name)}"
    raise SystemExit(f"package.py: {path} holds no orvane-host")


def tool_archives_in(folder):
    return sorted(name for name in os.listdir(folder) if name.startswith("orvane-host-"))


def build(path, specs):
    components = []
    tools = []
    for spec in specs:
        if spec.startswith("tool:"):
            tools.append(spec[len("tool:"):])
            continue
        os_name, arch, file = spec.split(":", 2)
        components.append((os_name, arch, os.path.basename(file), file))
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    # The tool archives of an earlier build or version go: the folder holds this build's.
    for name in tool_archives_in(folder):
        os.remove(os.path.join(folder, name))
    with zipfile.ZipFile(path, "w") as archive:
        add(archive, "MANIFEST.XML", manifest([c[:3] for c in components]))
        for _, _, name, file in components:
            add(archive, name, read(file))
    debug_path = debug_archive_of(path)
    with zipfile.ZipFile(debug_path, "w") as archive:
        for _, _, name, file in components:
            add(archive, name + ".debug", read(file + ".debug"))
        # A program's debug file lies beside its archive in the build, as the program does.
        for tool_path in tools:
            program, unpacked = tool_program(tool_path)
            debug_file = os.path.join(os.path.dirname(tool_path), os.path.basename(program))
            add(archive, unpacked + ".debug", read(debug_file + ".debug"))
    copies = []
    for tool_path in tools:
        copies.append(os.path.join(folder, os.path.basename(tool_path)))
        with open(copies[-1], "wb") as copy:
            copy.write(read(tool_path))
    with open(checksums_of(path), "w") as sums:
        for archive_path in [path, debug_path] + copies:
            sums.write(f"{sha256(archive_path)}  {os.path.basename(archive_path)}\n")
    print(f"package: {path}, {debug_path}, {len(copies)} tool archives, {checksums_of(path)}")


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
    """SHA256SUMS lists every archive of the folder, each with its digest."""
    sums_path = checksums_of(path)
    if not os.path.exists(sums_path):
        return [f"{sums_path} is missing"]
    listed = {}
    for line in read(sums_path).decode().splitlines():
        digest, _, name = line.partition("  ")
        listed[name] = digest
    folder = os.path.dirname(path)
    archives = [os.path.basename(path), os.path.basename(debug_archive_of(path))]
    archives += tool_archives_in(folder or ".")
    problems = []
    for name in archives:
        if name not in listed:
            problems.append(f"{sums_path} does not list {name}")
        elif listed[name] != sha256(os.path.join(folder, name)):
            problems.append(f"{name}: its SHA-256 differs from the one in {sums_path}")
    problems += [f"{sums_path} lists {name}, which is not there"
                 for name in sorted(set(listed) - set(archives))]
    return problems


def version_problems(name, data, text, encoding):
    """A library states the version as GetVersion gives it (UTF-16), a program as --version
    prints it (UTF-8)."""
    return [] if text.encode(encoding) in data else [f"{name}: does not state {text!r}"]


def tool_problems(folder, debug_files, expected):
    """The four tool archives of this version, each its program and README.txt only (a
    tarball's in its folder, a zip's at its root);
    the program of its system, stripped, linked to its debug file, stating the version.
    Gives the problems and the debug package's entries that belong to the programs."""
    problems = []
    owned = set()
    present = tool_archives_in(folder)
    wanted = [f"orvane-host-{expected}-{system}.{kind}"
              for system, (_, kind) in TOOL_SYSTEMS.items()]
    problems += [f"{name}, the tool's package, is missing" for name in wanted
                 if name not in present]
    problems += [f"{name}: not a tool package of version {expected}" for name in present
                 if name not in wanted]
    for name in sorted(set(wanted) & set(present)):
        system = TOOL_ARCHIVE.match(name)["system"]
        (kind_of_program, kind) = TOOL_SYSTEMS[system]
        top = tool_folder(name)
        program_name = "orvane-host.exe" if kind == "zip" else "orvane-host"
        inside = "" if kind == "zip" else f"{top}/"
        owned.add(f"{top}/{program_name}.debug")
        try:
            members = tool_members(os.path.join(folder, name))
        except (OSError, zipfile.BadZipFile, tarfile.TarError) as error:
            problems.append(f"{name}: cannot be read: {error}")
            continue
        expected_members = {f"{inside}{program_name}", f"{inside}README.txt"}
        if kind == "tar.gz":
            expected_members.add(top)
        if set(members) != expected_members:
            problems.append(f"{name}: holds {sorted(members)}, not {sorted(expected_members)}")
            continue
        mode, program, entry_kind = members[f"{inside}{program_name}"]
        if kind == "tar.gz" and (entry_kind != "file" or mode != 0o755):
            problems.append(f"{name}: {program_name} is not a plain file with its run bit "
                            f"(mode {mode:o})")
        if binary_kind(program) != kind_of_program:
            problems.append(f"{name}: {program_name} is {binary_kind(program)}, "
                            f"not {kind_of_program}")
        readme = members[f"{inside}README.txt"][1]
        problems += [f"{name}: README.txt {fault}" for fault in readme_faults(readme, kind)]
        problems += version_problems(f"{name}: {program_name}", program,
                                     f"orvane-host {expected}\n", "utf-8")
        problems += stripping_problems(program_name, program, {
            os.path.basename(entry): data for entry, data in debug_files.items()
            if os.path.dirname(entry) == top})
    return problems, owned


def readme_faults(readme, kind):
    faults = []
    windows = kind == "zip"
    if readme.startswith(b"\xef\xbb\xbf") != windows:
        faults.append("has a byte-order mark" if not windows else "lacks the byte-order mark")
    bare_line_feeds = readme.replace(b"\r\n", b"").count(b"\n")
    if windows and bare_line_feeds:
        faults.append("has lines that end without CR LF")
    if not windows and b"\r" in readme:
        faults.append("has CR line ends")
    try:
        text = readme.decode("utf-8-sig")
    except UnicodeDecodeError:
        return faults + ["is not UTF-8"]
    program = "orvane-host.exe" if windows else "./orvane-host"
    steps = ("chcp 65001", "Extract All") if windows else ("tar xzf", )
    for words in ("По-русски", "In English", f"{program} check", "--follow", "--junit") + steps:
        if words not in text:
            faults.append(f"does not say {words!r}")
    return faults


def check(path):
    problems = []
    expected = version()
    debug_path = debug_archive_of(path)
    if not os.path.exists(debug_path):
        return [f"{debug_path}, the debug package, is missing"]
    with zipfile.ZipFile(debug_path) as archive:
        debug_files = {name: archive.read(name) for name in archive.namelist()}
    library_debug_files = {name: data for name, data in debug_files.items() if "/" not in name}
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
            problems += stripping_problems(name, data, library_debug_files)
            problems += version_problems(name, data, expected, "utf-16-le")
        for name in names:
            if name != "MANIFEST.XML" and name not in listed:
                problems.append(f"{name}: in the archive but not in the manifest")
        if not listed:
            problems.append("the manifest lists no component")
    tool_faults, tool_debug_files = tool_problems(os.path.dirname(path) or ".", debug_files,
                                                  expected)
    problems += tool_faults
    belonging = {name + ".debug" for name in listed} | tool_debug_files
    problems += [f"{debug_path}: {name} belongs to no library or program"
                 for name in sorted(set(debug_files) - belonging)]
    return problems + checksum_problems(path)


def main(argv):
    if len(argv) >= 5 and argv[1] == "tool":
        tool(argv[2], argv[3], argv[4], argv[5:])
        return 0
    if len(argv) >= 3 and argv[1] == "build":
        build(argv[2], argv[3:])
        return 0
    if len(argv) == 3 and argv[1] == "check":
        problems = check(argv[2])
        for problem in problems:
            print(f"package check: {problem}", file=sys.stderr)
        if not problems:
            print(f"package check: {argv[2]}: manifest matches its files; the four tool "
                  f"packages of {version()} hold their program and README.txt (a zip's at its "
                  "root); libraries and programs stripped, linked to the debug package's files, "
                  "of one version; checksums match")
        return 1 if problems else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
