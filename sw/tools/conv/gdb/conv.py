# conv for GDB: the commands conv and conv-queue, and the TUI window conv.
# Load it with "source PATH/conv.py", for example from ~/.gdbinit; the Debian
# package loads it for every session. The extension is the package conv_gdb
# beside this file. GDB runs this file in its __main__, which every sourced
# script and python command shares: this one expression binds no name there,
# and runs conv_gdb/boot.py in a namespace of its own. GDB leaves __file__
# as it was when another script sources this one; the code itself knows
# which file it was read from.
__import__("runpy").run_path(__import__("os").path.join(
    __import__("os").path.dirname(__import__("os").path.abspath(
        __import__("inspect").currentframe().f_code.co_filename)), "conv_gdb", "boot.py"))
