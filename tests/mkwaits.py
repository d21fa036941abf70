#!/usr/bin/env python3
"""The queues whose waiting threads and messages the test target holds, and
their C definition.

The target holds waitArea in a section of its own, which the build places
at BASE: a queue table of 64 records, then the ZEPThread records of every
waiting list, each list's threads one after the other in list order, then
the message buffers. QUEUES describes the records; Layout gives every
address that they and the threads hold.

usage: mkwaits.py FILE writes the C definition of waitArea to FILE.
"""
import struct
import sys

from mkdump import record

BASE = 0xA0000000
TABLE_SIZE = 1792
THREAD_SIZE = 168
CONTEXT_WORDS = 17
UNREADABLE = 0x10
# The bound that the command puts on a list, and a list one longer.
LIST_BOUND = 256
LONG_LIST = LIST_BOUND + 1
# An rptr that, from a buffer at 0, reaches the owner of the table's first
# record.
FAR_RPTR = (BASE + 8) // 4


class Thread:
    """One waiting thread. next, if given, replaces the link to the thread
    after it: an address, or ("thread", K) for thread K of its own list;
    queue, if given, replaces the address of its list's head."""

    def __init__(self, pid, priority, state, next=None, queue=None):
        self.pid, self.priority, self.state = pid, priority, state
        self.next, self.queue = next, queue


def threads(pids, priority=10, state=2):
    return [Thread(pid, priority + k, state) for k, pid in enumerate(pids)]


def head_address(index, head):
    """The address of record index's field head (emptyQ or fullQ)."""
    return BASE + 28 * index + (0 if head == "emptyQ" else 4)


# index: the record's fields. emptyQ and fullQ are a list of Thread, an
# address, or ("list", INDEX, HEAD, K) for thread K of another list; the
# buffer holds messages, or is the address buffer.
QUEUES = {
    0: dict(owner=3, size=0, count=1, emptyQ=UNREADABLE),
    1: dict(owner=4, size=8, count=8, rptr=5, messages=[100, 101, 102, 103, 104, 105, 106, -7],
            fullQ=threads([1, 2, 3])),
    2: dict(owner=9, size=4, count=0, rptr=2, messages=[0, 0, 0, 0],
            emptyQ=threads([12, 15], priority=3, state=1)),
    3: dict(owner=0, size=16, count=16, rptr=9, messages=[1000 * k - 3 for k in range(16)],
            emptyQ=threads([5, 6, 7], state=1), fullQ=threads([8, 9, 10, 11, 13], state=2)),
    4: dict(owner=1, size=2, count=0, messages=[0, 0],
            emptyQ=threads([1, 2]) + [Thread(3, 1, 1, next=("thread", 0))],
            fullQ=threads([4]) + [Thread(5, 1, 1, next=("thread", 1))]),
    5: dict(owner=2, size=2, count=0, messages=[0, 0], emptyQ=UNREADABLE,
            fullQ=threads([6]) + [Thread(7, 1, 1, next=UNREADABLE)]),
    6: dict(owner=5, size=2, count=0, messages=[0, 0],
            emptyQ=threads([8]) + [Thread(9, 4, 1, queue=head_address(1, "fullQ")),
                                   Thread(10, 4, 1, queue=0)]),
    7: dict(owner=6, size=4, count=5, messages=[1, 2, 3, 4], emptyQ=threads([11])),
    8: dict(owner=7, size=-1, count=0, messages=[0]),
    9: dict(owner=8, size=4, count=1, rptr=4, messages=[1, 2, 3, 4]),
    10: dict(owner=10, size=4, count=-1, messages=[1, 2, 3, 4]),
    11: dict(owner=11, size=4, count=2, rptr=3, buffer=UNREADABLE, fullQ=threads([12])),
    12: dict(owner=12, size=1, count=0, messages=[0],
             emptyQ=threads([k % 16 for k in range(LONG_LIST)])),
    13: dict(owner=16, size=3, count=1, rptr=2, messages=[0, 0, 42],
             fullQ=[Thread(16, -5, 0x80000000), Thread(0xFFFFFFFF, 0, 3)]),
    14: dict(owner=0x80000000, size=4, count=2, buffer=0xFFFFFFFC, emptyQ=0xFFFFFFA0),
    # The long list from its second thread on: exactly the bound.
    15: dict(owner=13, size=1, count=0, messages=[0], emptyQ=("list", 12, "emptyQ", 1)),
    # Exactly the bound, the last thread leading back to the first.
    16: dict(owner=14, size=1, count=0, messages=[0],
             emptyQ=threads([k % 16 for k in range(LIST_BOUND - 1)])
             + [Thread(3, 0, 1, next=("thread", 0))]),
    # A pid with its top bit set, one below -1.
    17: dict(owner=15, size=1, count=0, messages=[0], fullQ=[Thread(0xFFFFFFFE, 2, 1)]),
    # One message, read at buffer 0 plus 4 * rptr: the owner of record 0.
    18: dict(owner=9, size=FAR_RPTR + 1, count=1, rptr=FAR_RPTR, buffer=0),
    19: dict(owner=10, size=4, count=1, rptr=-1, messages=[1, 2, 3, 4]),
    # A thread and a buffer of two messages that end exactly at the top of
    # memory.
    20: dict(owner=11, size=2, count=2, buffer=0xFFFFFFF8, emptyQ=0xFFFFFF58),
}
HEADS = ("emptyQ", "fullQ")


class Layout:
    """Where everything lies: threads[index, head] the addresses of a list's
    threads, buffers[index] a record's buffer, and the words of the thread
    records and of the messages, in memory order."""

    def __init__(self):
        at = BASE + TABLE_SIZE
        self.threads = {}
        for index, queue in sorted(QUEUES.items()):
            for head in HEADS:
                if isinstance(queue.get(head), list):
                    self.threads[index, head] = [at + THREAD_SIZE * k
                                                 for k in range(len(queue[head]))]
                    at += THREAD_SIZE * len(queue[head])
        self.buffers, self.messages = {}, []
        for index, queue in sorted(QUEUES.items()):
            self.buffers[index] = at + 4 * len(self.messages) if "messages" in queue \
                else queue.get("buffer", 0)
            self.messages += queue.get("messages", [])

    def head(self, index, head):
        """The value of record index's field head."""
        value = QUEUES.get(index, {}).get(head, 0)
        if isinstance(value, list):
            return self.threads[index, head][0]
        if isinstance(value, tuple):
            _, other, other_head, k = value
            return self.threads[other, other_head][k]
        return value

    def next(self, index, head, k):
        """The next field of thread k of a list."""
        chain, thread = self.threads[index, head], QUEUES[index][head][k]
        if isinstance(thread.next, tuple):
            return chain[thread.next[1]]
        if thread.next is not None:
            return thread.next
        return chain[k + 1] if k + 1 < len(chain) else 0

    def queue(self, index, head, k):
        """The queue field of thread k of a list."""
        thread = QUEUES[index][head][k]
        return head_address(index, head) if thread.queue is None else thread.queue

    def table(self):
        """The 1792 bytes of the table."""
        data = b""
        for index in range(64):
            queue = QUEUES.get(index, {})
            data += record(self.head(index, "emptyQ"), self.head(index, "fullQ"),
                           queue.get("owner", 0), queue.get("count", 0), queue.get("rptr", 0),
                           queue.get("size", 0), self.buffers.get(index, 0))
        return data

    def thread_records(self):
        """Every thread record, in memory order: its context, the eight
        words from next to queue, and its extra context. The contexts hold
        values of their own, so that a field read at another offset shows."""
        records = []
        for (index, head), chain in self.threads.items():
            for k, address in enumerate(chain):
                thread = QUEUES[index][head][k]
                context = [address ^ (0x5A000000 + w) for w in range(CONTEXT_WORDS)]
                fields = [self.next(index, head, k), thread.priority, thread.state, thread.pid,
                          0xA77B0000 + k, 0x7A100000 + k, 0x70100000 + k,
                          self.queue(index, head, k)]
                records.append((context, fields, context[::-1]))
        return records


def c_context(words):
    """A ZEPContext's initialiser: cpsr, r[13], sp, lr, pc."""
    hexes = ["0x%08xu" % w for w in words]
    return "{%s, {%s}, %s}" % (hexes[0], ", ".join(hexes[1:14]), ", ".join(hexes[14:]))


def c_thread(context, fields, extra):
    words = ["0x%08xu" % (f & 0xFFFFFFFF) for f in fields]
    # priority is signed.
    words[1] = "%d" % fields[1]
    return "        {%s,\n         %s,\n         %s},\n" % (c_context(context), ", ".join(words),
                                                          c_context(extra))


def c_definition(layout):
    """waitArea's type and definition, in its section."""
    data = layout.table()
    table = "".join("        {%s},\n" % ", ".join("0x%08xu" % w
                                                 for w in struct.unpack_from(">7I", data, at))
                    for at in range(0, len(data), 28))
    records = layout.thread_records()
    threads = "".join(c_thread(*r) for r in records)
    messages = ", ".join("%d" % m for m in layout.messages)
    return (f"#define WAIT_THREADS {len(records)}\n"
            f"#define WAIT_MESSAGES {len(layout.messages)}\n"
            "struct WaitArea {\n"
            "    struct ZEPMessageQueue table[64];\n"
            "    struct ZEPThread threads[WAIT_THREADS];\n"
            "    int messages[WAIT_MESSAGES];\n"
            "};\n"
            "struct WaitArea waitArea __attribute__((section(\".waits\"))) = {\n"
            f"    {{\n{table}    }},\n    {{\n{threads}    }},\n    {{{messages}}},\n}};\n")


def main(argv):
    if len(argv) != 2:
        sys.exit(f"usage: {argv[0]} FILE")
    with open(argv[1], "w", encoding="utf-8") as out:
        out.write(c_definition(Layout()))


if __name__ == "__main__":
    main(sys.argv)
