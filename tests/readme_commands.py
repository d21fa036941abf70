#!/usr/bin/env python3
"""Prints the commands of the README that CI runs: the code block, indented
or fenced, that follows the line <!-- ci: NAME -->, without its indent.
Fails in one line where that mark is missing, is found more than once, or
is followed by no code block, so that no edit of the README takes a
command out of CI unseen.

usage: tests/readme_commands.py [--readme FILE] NAME
"""
import os
import re
import sys

README = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "README.md")
FENCE = re.compile(r"^\s*(```|~~~)")


def marked_block(lines, name):
    """The lines of the code block after the mark of name, or a reason."""
    mark = re.compile(r"^\s*<!--\s*ci:\s*" + re.escape(name) + r"\s*-->\s*$")
    found = [i for i, line in enumerate(lines) if mark.match(line)]
    if len(found) != 1:
        return None, f"{len(found)} marks <!-- ci: {name} -->, not one"
    start = found[0] + 1
    while start < len(lines) and not lines[start].strip():
        start += 1
    if start < len(lines) and FENCE.match(lines[start]):
        block = fenced(lines, start)
    else:
        block = indented(lines, start)
    if not block:
        return None, f"no code block after <!-- ci: {name} -->"
    return block, None


def fenced(lines, start):
    fence = FENCE.match(lines[start]).group(1)
    indent = len(lines[start]) - len(lines[start].lstrip())
    block = []
    for line in lines[start + 1:]:
        if line.strip().startswith(fence):
            return [dedent(line, indent) for line in block]
        block.append(line)
    return None


def indented(lines, start):
    if start >= len(lines) or not lines[start].startswith("    "):
        return None
    indent = len(lines[start]) - len(lines[start].lstrip())
    block = []
    for line in lines[start:]:
        if line.strip() and len(line) - len(line.lstrip()) < indent:
            break
        block.append(line)
    while block and not block[-1].strip():
        block.pop()
    return [dedent(line, indent) for line in block]


def dedent(line, indent):
    """line less indent leading spaces, or less all where it has fewer."""
    return line[min(indent, len(line) - len(line.lstrip())):]


def main(argv):
    readme = README
    if len(argv) == 4 and argv[1] == "--readme":
        readme, argv = argv[2], argv[:1] + argv[3:]
    if len(argv) != 2:
        sys.exit(__doc__)
    try:
        with open(readme, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as error:
        sys.exit(f"readme_commands: {readme}: {error.strerror}")
    block, reason = marked_block(lines, argv[1])
    if reason:
        sys.exit(f"readme_commands: {readme}: {reason}")
    print("\n".join(block))


if __name__ == "__main__":
    main(sys.argv)
