"""Reading the target: the table's address, from ADDRESS or its symbol, the
width of the target's addresses, its byte order, and its memory, whose one
failure is ReadFailure."""
import contextlib

import gdb

from .errors import Failure, ReadFailure
from .records import TABLE_SIZE, TABLE_SYMBOL

USAGE = "usage: conv [ADDRESS]"


@contextlib.contextmanager
def language_c():
    """For the extension's own expressions, which are C: the user's language
    is set back after them."""
    language = gdb.parameter("language")
    gdb.execute("set language c", to_string=True)
    try:
        yield
    finally:
        gdb.execute("set language " + language, to_string=True)


@contextlib.contextmanager
def calls_refused():
    """For an ADDRESS that may not call a function in the program, which
    would change the target, and could stop it."""
    allowed = gdb.parameter("may-call-functions")
    gdb.execute("set may-call-functions off", to_string=True)
    try:
        yield
    finally:
        gdb.execute("set may-call-functions " + ("on" if allowed else "off"), to_string=True)


def table_address(argument, usage=USAGE):
    """The table's address: ADDRESS evaluated, or that of its symbol; usage
    is the command's, for the line that says that the symbol is missing."""
    if not argument:
        return symbol_address(usage)
    try:
        bits = address_bits()
        address = evaluate(argument, bits)
    # Whatever the expression, the user gets one line: an odd value can make
    # the API raise more than gdb.error.
    except Exception as error:
        raise Failure(f"conv: {argument}: {error}") from None
    # GDB would read a wider address at its low bits, or wrap a table that
    # runs past the top: both are another place than the one named.
    if address >> bits:
        raise Failure(f"conv: {argument}: {address:#x} does not fit in the target's "
                      f"{bits}-bit addresses")
    if (address + TABLE_SIZE - 1) >> bits:
        raise Failure(f"conv: {argument}: the table at {address:#x} runs past the end of "
                      f"the target's {bits}-bit addresses")
    return address


def symbol_address(usage=USAGE):
    """The table symbol's address, from its debug information, or else from
    the program's symbol table, read in C whatever the current language."""
    try:
        symbol = gdb.lookup_global_symbol(TABLE_SYMBOL) or gdb.lookup_static_symbol(TABLE_SYMBOL)
        if symbol is not None:
            return int(symbol.value().address)
    # As when the connection to the target is lost.
    except gdb.error as error:
        raise Failure(f"conv: {error}") from None
    try:
        with language_c():
            return int(gdb.parse_and_eval("&" + TABLE_SYMBOL))
    except gdb.error:
        raise Failure(f"conv: no symbol {TABLE_SYMBOL} in the program; {usage}") from None


# What each of GDB's architectures tells, learnt once: an architecture
# never changes, and "set endian" selects another one.
ARCHITECTURES = {}


def architecture_facts():
    """The width of the target's addresses, its byte order, its unsigned
    byte and the byte arrays made of it, and its words, unsigned and
    signed, each as an array of one, from its architecture."""
    architecture = gdb.selected_inferior().architecture()
    facts = ARCHITECTURES.get(architecture)
    if facts is None:
        byte = architecture.integer_type(8, False)
        word = architecture.integer_type(32, False)
        order = "big" if int(gdb.Value(b"\0\0\0\1", word)) == 1 else "little"
        words = {signed: architecture.integer_type(32, signed).array(0)
                 for signed in (False, True)}
        facts = {"bits": 8 * byte.pointer().sizeof, "order": order, "byte": byte, "arrays": {},
                 "words": words}
        ARCHITECTURES[architecture] = facts
    return facts


def address_bits():
    """The width of the target's addresses, from its architecture."""
    return architecture_facts()["bits"]


def evaluate(expression, bits):
    """The address that expression yields, in the current language."""
    value = gdb.parse_and_eval(expression)
    # An array or a function stands for its address, as with x.
    if value.type.strip_typedefs().code in (gdb.TYPE_CODE_ARRAY, gdb.TYPE_CODE_FUNC):
        value = value.address
        if value is None:
            raise ValueError("it has no address in the target's memory")
    address = int(value)
    # A register or an integer with its top bit set is still an address.
    # As x does, a value as wide as an address or narrower extends to the
    # address's width; a wider one keeps its own, and is refused.
    if address < 0:
        address += 1 << max(bits, 8 * value.type.sizeof)
    return address


def byte_order():
    """The target's byte order, "big" or "little", as GDB reads its memory:
    that of the architecture, which "set endian" replaces. A word read
    from bytes tells it, where "show endian" would run a command."""
    return architecture_facts()["order"]


def check_big_endian():
    if byte_order() == "little":
        raise Failure("conv: the target is little-endian; conv reads the table of a "
                      "big-endian target (if GDB has guessed wrong, \"set endian big\" or "
                      "load the program with \"file\")")


def read(address, size):
    """size bytes of the target's memory at address; ReadFailure says why
    they cannot be read."""
    with read_failure(address, size):
        return target_bytes(address, size)


def read_value(address, kind):
    """The value of type kind at address, read at once, so that printing it
    reads it no more; ReadFailure as for read."""
    with read_failure(address, kind.sizeof):
        return fetched(address, kind)


@contextlib.contextmanager
def read_failure(address, size):
    """A read of size bytes at address, whose failure is ReadFailure."""
    bits = address_bits()
    if (address + size - 1) >> bits:
        raise ReadFailure(f"cannot read {size} bytes at {address:#x}: they run past the end of "
                          f"the target's {bits}-bit addresses")
    # A lost connection raises gdb.error, not gdb.MemoryError.
    try:
        yield
    except gdb.error as error:
        raise ReadFailure(f"cannot read {size} bytes at {address:#x}: {error}") from None


def read_table(address):
    """The table's bytes at address; a failure is the command's."""
    try:
        return read(address, TABLE_SIZE)
    except ReadFailure as failure:
        raise Failure(f"conv: {failure}") from None


def target_bytes(address, size):
    """size bytes of the target's memory, read through a value of that size
    where GDB has Value.bytes (GDB 14 and later): in GDB 16 and later,
    Inferior.read_memory after the GDB server has gone leaves GDB without a
    current thread, on which it aborts at its next command. GDB 13's
    read_memory is sound."""
    if not hasattr(gdb.Value, "bytes"):
        return bytes(gdb.selected_inferior().read_memory(address, size))
    facts = architecture_facts()
    arrays = facts["arrays"]
    if size not in arrays:
        arrays[size] = facts["byte"].array(size - 1)
    return fetched(address, arrays[size]).bytes


def fetched(address, kind):
    value = gdb.Value(address).cast(kind.pointer()).dereference()
    value.fetch_lazy()
    return value
