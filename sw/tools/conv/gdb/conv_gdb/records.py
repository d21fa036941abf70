"""The message-queue table's records and the target's threads, as conv-queue
shows them: the fields of a record, the threads of its two waiting lists in
list order, and its pending messages, the oldest first. Needs no GDB: the
target's memory is read through a function read(address, size) that returns
size bytes or raises ReadFailure, so that a pretty-printer can walk the
same lists as the command does."""
import struct

from .errors import ReadFailure

TABLE_SIZE = 1792
TABLE_SYMBOL = "__zepQueues"
RECORDS = 64
RECORD_SIZE = 28
FIELD_NAMES = ("emptyQ", "fullQ", "owner", "count", "rptr", "size", "buffer")
SIGNED_FIELDS = ("count", "rptr", "size")
# ZEPThread: a ZEPContext of 17 words, the eight words from next to queue,
# and a second ZEPContext, every word 32 bits and big-endian.
THREAD_SIZE = 168
THREAD_FIELDS = ("next", "priority", "state", "pid", "attribute", "val", "joinQueue", "queue")
THREAD_FIELDS_AT = 68
# A list longer than this is taken for a corrupt one.
LIST_BOUND = 256
# conv names the process IDs below this one, and any other alike.
NAMED_IDS = 16


def record_fields(table, index):
    """The seven fields of record index of table, the signed ones as signed."""
    words = big_endian_words(table[RECORD_SIZE * index:RECORD_SIZE * (index + 1)])
    fields = dict(zip(FIELD_NAMES, words))
    for name in SIGNED_FIELDS:
        fields[name] = signed(fields[name])
    return fields


def head_address(table_address, index, head):
    """The address of the field head, emptyQ or fullQ, of record index: what
    the queue field of each thread on that list holds."""
    return table_address + RECORD_SIZE * index + 4 * FIELD_NAMES.index(head)


def big_endian_words(data):
    return list(struct.unpack_from(f">{len(data) // 4}I", data))


def signed(word):
    """A 32-bit word as a signed number."""
    return word - (1 << 32) if word >> 31 else word


def owned_record(owner):
    """A record in use, of size 1, owned by owner."""
    return (0).to_bytes(8, "big") + owner.to_bytes(4, "big") + (0).to_bytes(8, "big") \
        + (1).to_bytes(4, "big") + (0).to_bytes(4, "big")


def names_table():
    """A table whose records 0 to NAMED_IDS are owned by process IDs 0 to
    NAMED_IDS, so that conv's report of it names them all."""
    table = b"".join(owned_record(owner) for owner in range(NAMED_IDS + 1))
    return table.ljust(TABLE_SIZE, b"\0")


def thread_fields(address, read):
    """The fields of the ZEPThread at address, from next to queue."""
    words = big_endian_words(read(address, THREAD_SIZE))
    first = THREAD_FIELDS_AT // 4
    return dict(zip(THREAD_FIELDS, words[first:first + len(THREAD_FIELDS)]))


def waiting_threads(first, read):
    """The threads of the list that starts at first, in list order, as
    (address, fields), and then how the walk ended: None at the list's end,
    else the line that says why it stopped."""
    threads, seen, thread = [], set(), first
    while thread != 0:
        if thread in seen:
            return threads, f"{thread:#x} again: the list loops back on itself"
        if len(seen) == LIST_BOUND:
            return threads, f"stopped after {LIST_BOUND} threads: the list is longer than any " \
                            f"real one"
        seen.add(thread)
        try:
            fields = thread_fields(thread, read)
        except ReadFailure as failure:
            return threads, str(failure)
        threads.append((thread, fields))
        thread = fields["next"]
    return threads, None


def waiting_list(head, first, where, names, read):
    """The lines of the list head that starts at first; where is the address
    of its head in the table, which each thread's queue field should hold;
    names are conv's process names, see thread_line."""
    if first == 0:
        return [f"  {head} threads: none"]
    threads, end = waiting_threads(first, read)
    lines = [f"  {head} threads:"]
    lines += ["    " + thread_line(address, fields, where, names) for address, fields in threads]
    return lines + ([f"    {end}"] if end else [])


def thread_line(address, fields, where, names):
    """One thread's line; names holds conv's names of process IDs 0 to
    NAMED_IDS - 1, then the name of any other ID."""
    line = f"{address:#x} {thread_summary(fields, names)}"
    if fields["queue"] != where:
        line += f" ({elsewhere(fields)})"
    return line


def thread_summary(fields, names):
    """A thread's pid with its process name, its priority and its state."""
    return (f"pid: {signed(fields['pid'])} ({process_name(fields['pid'], names)}) "
            f"priority: {signed(fields['priority'])} state: {signed(fields['state'])}")


def process_name(pid, names):
    """conv's name of process ID pid, a word."""
    return names[pid] if pid < NAMED_IDS else names[NAMED_IDS]


def elsewhere(fields):
    """What a thread that waits on another place than its list's head says."""
    return f"waits on another place: {fields['queue']:#x}"


def message_slots(fields, limit=None):
    """The buffer slots of the pending messages, the oldest first, at most
    limit of them where given, or else the line that says why they are not
    read."""
    size, count, rptr = fields["size"], fields["count"], fields["rptr"]
    if size <= 0:
        return f"not read, since size {size} is not above 0"
    if not 0 <= count <= size:
        return f"not read, since count {count} lies outside 0 to {size}"
    if not 0 <= rptr < size:
        return f"not read, since rptr {rptr} lies outside 0 to {size - 1}"
    return [(rptr + k) % size for k in range(count if limit is None else min(count, limit))]


def message_words(fields, read, limit=None):
    """The pending messages' words, the oldest first, at most limit of them
    where given: the slots from rptr to the end of the buffer, then from its
    start, in at most two reads."""
    slots = message_slots(fields, limit)
    if isinstance(slots, str) or not slots:
        return slots
    count, rptr = len(slots), fields["rptr"]
    first = min(count, fields["size"] - rptr)
    words = big_endian_words(read(fields["buffer"] + 4 * rptr, 4 * first))
    if count > first:
        words += big_endian_words(read(fields["buffer"], 4 * (count - first)))
    return words


def messages(fields, read):
    """The lines of the pending messages, the oldest first."""
    slots = message_slots(fields)
    if isinstance(slots, str):
        return [f"  messages: {slots}"]
    if not slots:
        return ["  messages: none"]
    try:
        words = message_words(fields, read)
    except ReadFailure as failure:
        return [f"  messages: {failure}"]
    return ["  messages, oldest first:"] + [f"    buffer[{slot}]: {signed(word)}"
                                            for slot, word in zip(slots, words)]
