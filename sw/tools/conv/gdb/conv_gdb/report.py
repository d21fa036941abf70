"""Reading conv's report: its records' blocks, the lines that changed
between two reports, one queue's block, and conv's names of process IDs.
Needs no GDB."""
from .records import NAMED_IDS


def blocks(text):
    """{record: its lines} of a report, in order; the size line is record -1,
    and the closing empty line belongs to the last record."""
    found, record = {}, -1
    # Only a line feed ends a line: conv's text may hold a lone CR.
    for line in text.removesuffix("\n").split("\n"):
        if line.startswith("Queue: "):
            record = line
            words = line.split()
            if len(words) > 1:
                record = words[1]
        found.setdefault(record, []).append(line)
    return found


def marked(before, after):
    """after's lines, each with whether it differs from before, record by
    record; a record that turned from unused to in use, or back, is marked
    whole. Nothing is marked without a report before."""
    old = blocks(before or after)
    rows = []
    for record, lines in blocks(after).items():
        was = old.get(record, [])
        whole = len(was) != len(lines)
        rows += [(line, whole or line != was[i]) for i, line in enumerate(lines)]
    return rows


def queue_block(text, index):
    """conv's lines for record index of a report, or None if it has none."""
    lines = text.splitlines()
    start = f"Queue: {index} "
    for at, line in enumerate(lines):
        if line.startswith(start):
            end = at + 1
            while end < len(lines) and lines[end].startswith("  "):
                end += 1
            return lines[at:end]
    return None


def process_names(text):
    """The names of process IDs 0 to NAMED_IDS in conv's report of
    records.names_table(), or None if one is missing."""
    found = {}
    for line in text.splitlines():
        words = line.split(None, 4)
        if len(words) == 5 and words[0] == "Queue:" and words[2] == "owner:" \
                and words[4][:1] == "(" and words[4][-1:] == ")":
            found[words[1]] = words[4][1:-1]
    names = [found.get(str(owner)) for owner in range(NAMED_IDS + 1)]
    return None if None in names else names
