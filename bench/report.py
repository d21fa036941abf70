#!/usr/bin/env python3
"""The queue report written the way a user might write it without conv, with
struct; the benchmark's comparison, not part of the tool."""
import struct
import sys

NAMES = ["anchor", "compass", "vq", "pz", "lq0", "lq1", "bva", "gimlet",
         "cav", "jm", "tz", "xy", "jm", "ueb", "hod", "mirador"]

with open(sys.argv[1], "rb") as f:
    data = f.read(1792)
print("total size = 1792")
for i in range(len(data) // 28):
    emptyq, fullq, owner, count, _rptr, size, _buffer = struct.unpack_from(">IIiiiiI", data, 28 * i)
    if size == 0:
        print(f"Queue: {i} (unused)")
        continue
    name = NAMES[owner] if 0 <= owner < 16 else "unknown"
    print(f"Queue: {i} owner: {owner} ({name})")
    print(f"  size: {size}, count: {count}")
    print(f"  emptyQ: {emptyq:#x}, fullQ: {fullq:#x}")
print()
