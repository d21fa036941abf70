"""The release's archives: the tarballs, the Windows zip and the source
archive, each the same bytes for the same commit, and SHA256SUMS."""
import hashlib
import io
import os
import re
import shutil
import stat
import tarfile
import time
import zipfile

from common import Failure, gz, output, program, run, text, tracked_files, write


def make_tarball(folder, name, version, epoch, out):
    """conv-VERSION-NAME.tar.gz: the installed files and the texts, under one
    folder named like the file, which holds only bin/ and share/, so that it
    unpacks into a prefix."""
    with open(folder + ".log", "ab") as log:
        files = installed(folder, "/usr/local", log)
    files["share/doc/conv/README.md"] = (0o644, text("README.md"))
    files["share/doc/conv/LICENSE"] = (0o644, text("LICENSE"))
    return write_tar_gz(f"conv-{version}-{name}", files, epoch, out)


def installed(folder, prefix, log):
    """The files that cmake --install puts under prefix, read back:
    {path under prefix: (mode, bytes)}."""
    stage = folder + "-stage"
    shutil.rmtree(stage, ignore_errors=True)
    run(["cmake", "--install", folder, "--prefix", stage + prefix], log)
    files = {}
    for where, _, names in os.walk(stage + prefix):
        for name in names:
            path = os.path.join(where, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, stage + prefix)] = (
                    0o755 if os.access(path, os.X_OK) else 0o644, f.read())
    shutil.rmtree(stage)
    with open(program(folder), "rb") as f:
        if files.get("bin/conv", (0, None))[1] != f.read():
            raise Failure(f"{folder}: the installed conv is not the one that was tested")
    return files


def make_zip(folder, name, version, epoch, out):
    """conv-VERSION-windows-x86_64.zip: conv.exe, the GDB extension (conv.py
    and its package) and the sample dump beside it, and plain-text files,
    ASCII with CR LF line ends, which every Windows editor shows right. Each
    file has Unix modes too, which unzip gives it on Linux: conv.exe 0755,
    the others 0644."""
    top = f"conv-{version}-{name}"
    with open(program(folder), "rb") as f:
        exe = f.read()
    manual = output(["mandoc", "-T", "ascii", os.path.join(folder, "sw", "tools", "conv",
                                                            "conv.1")])
    manual = re.sub(".\b", "", manual) + "\n"
    files = [("conv.exe", exe)] + sorted(extension_files().items()) + [
        ("sample.dump", text("examples/sample.dump")),
        ("README.txt", text("release/windows/README.txt", crlf=True)),
        ("LICENSE.txt", text("LICENSE", crlf=True)),
        ("conv.txt", manual.replace("\n", "\r\n").encode("ascii"))]
    when = time.gmtime(max(epoch, 315532800))[:6]  # zip's dates start in 1980
    archive = os.path.join(out, f"{top}.zip")
    with zipfile.ZipFile(archive, "w") as z:
        for path, data in files:
            entry = zipfile.ZipInfo(f"{top}/{path}", date_time=when)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, whose modes unzip takes; Windows ignores them
            mode = 0o755 if path.endswith(".exe") else 0o644
            entry.external_attr = (stat.S_IFREG | mode) << 16
            z.writestr(entry, data, compresslevel=9)
    return archive


def extension_files():
    """{path: bytes} of the GDB extension, conv.py and the package beside it,
    as git tracks them, by their paths in the extension's folder."""
    folder = "sw/tools/conv/gdb/"
    return {path[len(folder):]: data for path, (_, data) in tracked_files().items()
            if path.startswith(folder)}


def make_source_archive(version, epoch, out):
    """conv-VERSION.tar.gz: every file that git tracks, with the mode git
    gives it, under conv-VERSION/."""
    return write_tar_gz(f"conv-{version}", tracked_files(), epoch, out)


def write_tar_gz(top, files, epoch, out):
    """out/TOP.tar.gz holding files, {path: (mode, bytes)}, under TOP/: in
    name order, owned by root, every entry dated epoch."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for path in sorted(folders_of(files)):
            tar.addfile(tar_entry(f"{top}/{path}".rstrip("/"), epoch, 0o755, tarfile.DIRTYPE))
        for path, (mode, data) in sorted(files.items()):
            entry = tar_entry(f"{top}/{path}", epoch, mode, tarfile.REGTYPE)
            entry.size = len(data)
            tar.addfile(entry, io.BytesIO(data))
    archive = os.path.join(out, f"{top}.tar.gz")
    write(archive, gz(buffer.getvalue()), 0o644)
    return archive


def folders_of(files):
    """Every folder that holds one of files, "" for the top one."""
    folders = {""}
    for path in files:
        while path:
            path = os.path.dirname(path)
            folders.add(path)
    return folders


def tar_entry(name, epoch, mode, kind):
    entry = tarfile.TarInfo(name)
    entry.type, entry.mode, entry.mtime = kind, mode, epoch
    entry.uid = entry.gid = 0
    entry.uname = entry.gname = "root"
    return entry


def sha256sums(paths, out):
    lines = []
    for path in sorted(paths):
        with open(path, "rb") as f:
            lines.append(f"{hashlib.sha256(f.read()).hexdigest()}  {os.path.basename(path)}\n")
    write(os.path.join(out, "SHA256SUMS"), "".join(lines).encode(), 0o644)
