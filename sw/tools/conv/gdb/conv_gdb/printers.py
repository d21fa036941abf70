"""The pretty-printers of the collection conv, which print, GDB/MI's variable
objects and GDB's DAP server show: a ZEPMessageQueue as conv's summary of
it, with the threads of its two waiting lists and its pending messages,
which conv-queue's own code finds, and its raw fields as its children; a
ZEPThread as its pid, priority and state, with its fields."""
import contextlib

import gdb
import gdb.printing

from . import queue_command, records, settings, state, target
from .entry import failure_line, host_text
from .errors import ReadFailure

COLLECTION = "conv"
# A front end shows at most this many of a queue's pending messages.
MESSAGE_CHILDREN = 1024
# The events after which what the printers learnt of the program and read
# of the target, state.PRINTER_FACTS, may no longer hold: the target has run
# or stopped, its memory was written, the program changed; setting
# conv-program clears it too.
FACT_EVENTS = ("before_prompt", "stop", "cont", "memory_changed", "inferior_call",
               "new_objfile", "clear_objfiles")
ARRAY, TYPEDEF, STRUCT, INT = (gdb.TYPE_CODE_ARRAY, gdb.TYPE_CODE_TYPEDEF, gdb.TYPE_CODE_STRUCT,
                               gdb.TYPE_CODE_INT)
WORD_NAMES = ("int32_t", "uint32_t")


def program_facts():
    """What the printers need of the program, learnt once until the next
    prompt, stop or program file: a print of the table asks for it once for
    each record. Another inferior's program is another program: a script
    that switches inferiors runs no event between its prints, so what was
    learnt of one program is dropped for another's; the children read ahead
    stay, each under its own inferior."""
    facts = state.PRINTER_FACTS
    program = gdb.current_progspace()
    if facts.get("program") != program:
        ahead = facts.get("read ahead", {})
        facts.clear()
        facts.update({"program": program, "read ahead": ahead})
    if "order" not in facts:
        architecture = target.architecture_facts()
        facts.update(table=table_symbol_address(), thread=thread_type(),
                     order=architecture["order"], words=architecture["words"])
    return facts


def forget_facts(*_):
    state.PRINTER_FACTS.clear()


def table_symbol_address():
    try:
        symbol = gdb.lookup_global_symbol(records.TABLE_SYMBOL) \
            or gdb.lookup_static_symbol(records.TABLE_SYMBOL)
        return None if symbol is None else int(symbol.value().address)
    except gdb.error:
        return None


def thread_type():
    """ZEPThread's type from the program's debug information, or None."""
    for name in ("ZEPThread", "struct ZEPThread"):
        with contextlib.suppress(gdb.error):
            return gdb.lookup_type(name)
    return None


def process_names():
    """conv's process names, learnt as conv-queue learns them, for the
    program that conv-program names."""
    known = program_facts()
    if "names" not in known:
        known["names"] = queue_command.process_names(settings.program())
    return known["names"]


def table_index(address):
    """The record's index where it lies in the table at __zepQueues, or
    None."""
    table = program_facts()["table"]
    if address is None or table is None:
        return None
    offset = address - table
    if 0 <= offset < records.TABLE_SIZE and offset % records.RECORD_SIZE == 0:
        return offset // records.RECORD_SIZE
    return None


def value_words(value, names):
    """The words of value's fields of names, unsigned, as the target holds
    them: from the value's bytes at once where GDB gives them (GDB 14 and
    later) and each of the fields is a word, else field by field."""
    if hasattr(gdb.Value, "bytes"):
        layout = type_facts(value.type, ("layout", names), lambda real: word_offsets(real, names))
        if layout is not None:
            data, order = value.bytes, program_facts()["order"]
            return {name: int.from_bytes(data[at:at + 4], order) for name, at in layout}
    return {name: int(value[name]) & 0xFFFFFFFF for name in names}


def word_offsets(real, names):
    """(name, byte offset) of each of the fields names of the struct real,
    or None where one of them is missing or is not a word of its own."""
    fields = {field.name: field for field in real.fields()}
    layout = []
    for name in names:
        field = fields.get(name)
        if field is None or field.bitsize or field.bitpos % 32 or field.type.sizeof != 4:
            return None
        layout.append((name, field.bitpos // 8))
    return layout


def address_of(value):
    return None if value.address is None else int(value.address)


class QueueSummary:
    """A ZEPMessageQueue's summary alone: a record not in use has no
    children, so that a front end offers nothing to expand."""

    def __init__(self, value):
        self.value = value
        self.words = None

    def fields(self):
        if self.words is None:
            fields = value_words(self.value, records.FIELD_NAMES)
            for name in records.SIGNED_FIELDS:
                fields[name] = records.signed(fields[name])
            self.words = fields
        return self.words

    def to_string(self):
        try:
            fields = self.fields()
            index = table_index(address_of(self.value))
            names = process_names()
        except Exception as error:
            return failure_line(error)
        queue = "Queue" if index is None else f"Queue: {index}"
        if fields["size"] == 0:
            return f"{queue} (unused)"
        owner = fields["owner"]
        return (f"{queue} owner: {records.signed(owner)} "
                f"({records.process_name(owner, names)}), size: {fields['size']}, "
                f"count: {fields['count']}")


class QueuePrinter(QueueSummary):
    """A ZEPMessageQueue in use: its summary and its children."""

    def __init__(self, value):
        super().__init__(value)
        self.found = None

    def children(self):
        return iter(self.entries())

    def num_children(self):
        return len(self.entries())

    def entries(self):
        """The children, found once for this value: by the read-ahead of the
        array of records being printed, where this record lies in one."""
        if self.found is None:
            try:
                key = self.key()
                known = read_ahead(key)
            except Exception:
                key, known = None, {}
            self.found = known[key] if key in known else self.found_or_failure()
        return self.found

    def key(self):
        """What tells this record from another, as long as the target's
        memory stays as it is: its inferior, its address and its fields;
        None where it has no address, or cannot be read."""
        address = address_of(self.value)
        if address is None:
            return None
        try:
            return gdb.selected_inferior().num, address, tuple(self.fields().values())
        except Exception:
            return None

    def found_or_failure(self):
        try:
            return self.find()
        except Exception as error:
            return [("conv", failure_line(error))]

    def find(self):
        fields = self.fields()
        names = process_names()
        address = address_of(self.value)
        found = []
        for head in ("emptyQ", "fullQ"):
            where = None if address is None else address + 4 * records.FIELD_NAMES.index(head)
            found += waiting_children(head, fields[head], where, names)
        return found + message_children(fields) + field_words(self.value, fields)


def note_records(array):
    """GDB prints an array of records, and will ask for the children of each
    in turn: they are found together, at the first of them, so that the
    target is read in one burst and not once after each record's printing,
    which costs the more the longer the target has waited. Each print of
    such an array reads anew."""
    facts = program_facts()
    facts["records"] = array if array.address is not None else None
    facts["read ahead"] = {}


def read_ahead(key):
    """The children found by read-ahead, by key: first those of the noted
    array's records in use, from the one that key names on, as far as print
    shows, where that record lies in it; the note is then spent."""
    facts = program_facts()
    known = facts.setdefault("read ahead", {})
    if key is None or key in known or facts.get("records") is None:
        return known
    array = facts.pop("records")
    kind = array.type.strip_typedefs()
    size, (low, high) = kind.target().sizeof, kind.range()
    offset = key[1] - int(array.address)
    if size == 0 or offset % size or not 0 <= offset // size <= high - low:
        return known
    array.fetch_lazy()
    # GDB prints no element past its limit: none, or 0, where unlimited.
    limit = gdb.parameter("print elements")
    for k in range(offset // size, min(high - low + 1, limit or high - low + 1)):
        printer = QueuePrinter(array[low + k])
        record = printer.key()
        if record is not None and printer.fields()["size"] != 0:
            known[record] = printer.found_or_failure()
    return known


def waiting_children(head, first, where, names):
    """The list's threads, each the thread itself where the program describes
    ZEPThread, else its line; a child for how the list breaks off, and one
    for each thread that waits on another place than where, if known."""
    if first == 0:
        return []
    kind = program_facts()["thread"]
    values = {}

    def read(address, size):
        # Each thread is read once, as the value that the child is, where
        # GDB gives a value's bytes (GDB 14 and later).
        if kind is None or size != kind.sizeof or not hasattr(gdb.Value, "bytes"):
            return target.read(address, size)
        values[address] = target.read_value(address, kind)
        return values[address].bytes

    threads, end = records.waiting_threads(first, read)
    found = []
    for k, (thread, fields) in enumerate(threads):
        name = f"{head}[{k}]"
        if kind is None:
            line = records.thread_line(thread, fields, fields["queue"], names)
            found.append((name, host_text(line)))
        else:
            value = values.get(thread)
            found.append((name, value if value is not None
                          else gdb.Value(thread).cast(kind.pointer()).dereference()))
        if where is not None and fields["queue"] != where:
            found.append((name + ".queue", records.elsewhere(fields)))
    if end:
        found.append((f"{head}[{len(threads)}]", host_text(end)))
    return found


def message_children(fields):
    """The pending messages, the oldest first, each named by its slot; or a
    child that says why none is read, or that they are cut short."""
    slots = records.message_slots(fields, MESSAGE_CHILDREN)
    if isinstance(slots, str):
        return [("messages", host_text(slots))]
    try:
        words = records.message_words(fields, target.read, MESSAGE_CHILDREN)
    except ReadFailure as failure:
        return [("messages", host_text(str(failure)))]
    # The words' bytes as they lie in the buffer, which the word type reads
    # in the target's byte order.
    signed = program_facts()["words"][True]
    children = [(f"buffer[{slot}]", gdb.Value(word.to_bytes(4, "big"), signed))
                for slot, word in zip(slots, words)]
    if fields["count"] > len(slots):
        children.append(("messages", f"the first {len(slots)} of {fields['count']} shown"))
    return children


# GDB/MI keeps a record's variable objects by position: where a stop puts a
# plain number where a thread or a text was, GDB 13 to 18 fail an assertion
# and end. So each number that a record shows is a word of its own type, one
# 32-bit word in an array of one, which is no more a scalar than a thread
# is, shown as the number by WordPrinter.

def field_words(record, fields):
    """A record's fields, read as fields, as words of their own sign, in
    the target's byte order."""
    facts = program_facts()
    order, words = facts["order"], facts["words"]
    signed = type_facts(record.type, "signed", lambda real: {
        name: real[name].type.strip_typedefs().is_signed for name in records.FIELD_NAMES})
    return [(name, gdb.Value((fields[name] & 0xFFFFFFFF).to_bytes(4, order), words[signed[name]]))
            for name in records.FIELD_NAMES]


def type_facts(kind, fact, learn):
    """learn(the struct that kind names), learnt once for each type name:
    GDB 16 and later take long to list a type's fields."""
    real = kind.strip_typedefs()
    known = program_facts().setdefault(fact, {})
    key = (real.tag, kind.unqualified().name)
    if key not in known:
        known[key] = learn(real)
    return known[key]


def is_word(kind):
    """Whether an array type is that of a word that a record shows."""
    if kind.sizeof != 4 or kind.range() != (0, 0):
        return False
    word = kind.target()
    return word.name in WORD_NAMES and word.code == INT


class WordPrinter:
    def __init__(self, value):
        self.value = value

    def to_string(self):
        return str(int(self.value[0]))


class ThreadPrinter:
    """A ZEPThread: its summary, and its fields as its children."""

    def __init__(self, value):
        self.value = value

    def to_string(self):
        try:
            fields = value_words(self.value, ("pid", "priority", "state"))
            return records.thread_summary(fields, process_names())
        except Exception as error:
            return failure_line(error)

    def children(self):
        for name in self.field_names():
            yield name, self.value[name]

    def num_children(self):
        return len(self.field_names())

    def field_names(self):
        return type_facts(self.value.type, "thread fields",
                          lambda real: [field.name for field in real.fields()])


def struct_name(kind):
    """The tag, or else the typedef name, of the struct that kind is, or
    None where it is no struct."""
    code = kind.code
    if code == TYPEDEF:
        real = kind.strip_typedefs()
        return real.tag or kind.unqualified().name if real.code == STRUCT else None
    if code == STRUCT:
        return kind.tag or kind.name
    return None


def unused(value):
    """Whether a record is not in use; one that cannot be read is left to
    QueuePrinter, which says why."""
    try:
        return int(value["size"]) == 0
    except gdb.error:
        return False


class Printers(gdb.printing.PrettyPrinter):
    """The collection conv: its printers, each by the name of what it
    prints, which disable pretty-printer takes."""

    def __init__(self):
        printers = [("ZEPMessageQueue", QueuePrinter), ("ZEPThread", ThreadPrinter),
                    ("word", WordPrinter)]
        super().__init__(COLLECTION, [gdb.printing.SubPrettyPrinter(n) for n, _ in printers])
        self.classes = dict(printers)
        self.named = {p.name: p for p in self.subprinters}

    def __call__(self, value):
        # GDB asks for every value that it prints, most of them the threads'
        # words and those of the records, so the commonest leave first.
        kind = value.type
        if kind.code == ARRAY:
            if is_word(kind):
                return self.printer("word", value)
            if struct_name(kind.target()) == "ZEPMessageQueue" \
                    and self.named["ZEPMessageQueue"].enabled:
                note_records(value)
            return None
        named = struct_name(kind)
        if named == "ZEPMessageQueue" and unused(value):
            return self.printer(named, value, QueueSummary)
        if named in ("ZEPMessageQueue", "ZEPThread"):
            return self.printer(named, value)
        return None

    def printer(self, name, value, kind=None):
        if self.named[name].enabled:
            return (kind or self.classes[name])(value)
        return None


def register():
    """The collection, for every program, in place of the one of an earlier
    load, and what clears its facts, once."""
    gdb.printing.register_pretty_printer(None, Printers(), replace=True)
    for name, handler in state.PRINTER_HANDLERS:
        getattr(gdb.events, name).disconnect(handler)
    state.PRINTER_HANDLERS[:] = [(name, forget_facts) for name in FACT_EVENTS]
    for name, handler in state.PRINTER_HANDLERS:
        getattr(gdb.events, name).connect(handler)
