# Adds the command conv to every GDB session: the Debian package conv
# installs this as /etc/gdb/gdbinit.d/conv.py. "gdb -nx" starts a session
# without it. Once the package is removed but not purged, this file stays
# and loads nothing. GDB runs this file in its __main__, which every script
# shares: one expression, which binds no name there.
__import__("os").path.isfile("/usr/share/conv/gdb/conv.py") and \
    __import__("gdb").execute("source /usr/share/conv/gdb/conv.py")
