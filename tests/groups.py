"""The groups of a test driver, which CTest learns from the driver itself:
`DRIVER --list-groups` prints them, one a line."""
import sys
import unittest


def driver_groups(module):
    """The TestCase classes that module defines, whose names end in Test."""
    return [name for name, value in vars(module).items()
            if isinstance(value, type) and issubclass(value, unittest.TestCase)
            and value.__module__ == module.__name__ and name.endswith("Test")]


def list_if_asked(argv):
    """With --list-groups alone, prints the groups of the driver that runs,
    and ends."""
    if argv[1:] == ["--list-groups"]:
        print("\n".join(driver_groups(sys.modules["__main__"])))
        sys.exit(0)
