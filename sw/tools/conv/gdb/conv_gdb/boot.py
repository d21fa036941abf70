"""Run by conv.py, the file that GDB sources, in a namespace of its own, so
that nothing is left in GDB's __main__: puts the folder of conv.py on
sys.path, once, and imports the package conv_gdb, or reloads it when conv.py
is sourced again. No bytecode is written, so that GDB run as root leaves no
__pycache__ in an installed package's folder."""
import importlib
import os
import sys

PACKAGE = "conv_gdb"


def main():
    folder = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if folder not in sys.path:
        sys.path.insert(0, folder)
    writes = sys.dont_write_bytecode
    sys.dont_write_bytecode = True
    try:
        package = sys.modules.get(PACKAGE)
        package = importlib.reload(package) if package else importlib.import_module(PACKAGE)
        package.load()
    finally:
        sys.dont_write_bytecode = writes


main()
