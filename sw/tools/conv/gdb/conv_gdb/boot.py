"""Run by conv.py, the file that GDB sources, in a namespace of its own, so
that nothing is left in GDB's __main__: puts the folder of conv.py on
sys.path, once, at its end, where it hides no other module, and imports the
package conv_gdb from that folder, anew at each source, whose modules then
load again from there. No bytecode is written, so that GDB run as root
leaves no __pycache__ in an installed package's folder."""
import importlib.util
import os
import sys

PACKAGE = "conv_gdb"


def main():
    folder = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if folder not in sys.path:
        sys.path.append(folder)
    writes = sys.dont_write_bytecode
    sys.dont_write_bytecode = True
    try:
        package_from(folder).load()
    finally:
        sys.dont_write_bytecode = writes


def package_from(folder):
    """The package of folder, whatever another copy sourced before has left
    in sys.modules, except its module state, which the new package takes."""
    location = os.path.join(folder, PACKAGE)
    found = importlib.util.spec_from_file_location(
        PACKAGE, os.path.join(location, "__init__.py"), submodule_search_locations=[location])
    package = importlib.util.module_from_spec(found)
    sys.modules[PACKAGE] = package
    found.loader.exec_module(package)
    return package


main()
