# Adds the command conv to every GDB session: the Debian package conv
# installs this as /etc/gdb/gdbinit.d/conv.py. "gdb -nx" starts a session
# without it. Once the package is removed but not purged, this file stays
# and loads nothing.
import os.path

import gdb

if os.path.isfile("/usr/share/conv/gdb/conv.py"):
    gdb.execute("source /usr/share/conv/gdb/conv.py")
