"""Running conv on a copy of the table: its temporary file, the time limit,
the session that is killed whole, and conv's failures as one line each.
Needs no GDB."""
import contextlib
import os
import subprocess
import tempfile

from .errors import Failure
from .text import decoded


def report(program, table, limit=None):
    """conv's report of table, from a copy that is removed after; with a
    limit, in seconds, conv is stopped after it."""
    try:
        with tempfile.TemporaryDirectory(prefix="conv-gdb-") as folder:
            dump = os.path.join(folder, "queues.dump")
            with open(dump, "wb") as f:
                f.write(table)
            proc = run(program, dump, limit)
    except OSError as error:
        where = f" in {os.path.dirname(error.filename)}" if error.filename else ""
        raise Failure(f"conv: cannot keep a copy of the table{where}: {error.strerror}") \
            from None
    if proc.returncode != 0:
        raise Failure(failure(program, proc, "failed"))
    if not proc.stdout.strip():
        raise Failure(failure(program, proc, "printed no report"))
    # GDB ends lines as its host does; a Windows conv's CR LF would double up.
    return decoded(proc.stdout).replace("\r\n", "\n")


def run(program, dump, limit=None):
    """conv run on dump, in a session of its own, which is killed whole,
    with any child that holds its output open, at Ctrl-C or after limit
    seconds, if any."""
    try:
        proc = subprocess.Popen([program, dump], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True)
    except OSError as error:
        raise Failure(f"conv: cannot run {program}: {error.strerror}") from None
    try:
        stdout, stderr = proc.communicate(timeout=limit)
    except subprocess.TimeoutExpired:
        kill_session(proc)
        raise Failure(f"conv: {program} took longer than {limit} s; the window stopped it") \
            from None
    except BaseException:
        kill_session(proc)
        raise
    return subprocess.CompletedProcess(proc.args, proc.returncode, stdout, stderr)


def kill_session(proc):
    """Kills conv's session (on Windows, which has none, conv alone) while
    conv, not yet waited for, still holds its number, then waits for conv."""
    with contextlib.suppress(OSError):
        if hasattr(os, "killpg"):
            os.killpg(proc.pid, 9)
        else:
            proc.kill()
    proc.communicate()


def failure(program, proc, what):
    """What went wrong, with conv's own message, its last line on standard
    error or else on standard output, and how it ended."""
    if proc.returncode < 0:
        ended = f"killed by signal {-proc.returncode}"
    else:
        ended = f"exit status {proc.returncode}"
    for stream in (proc.stderr, proc.stdout):
        lines = decoded(stream).strip().splitlines()
        if lines:
            return f"conv: {program} {what} ({ended}): {lines[-1].strip()}"
    return f"conv: {program} {what} ({ended})"
