# Writes the manual, MANUAL_OUT, from its template, MANUAL_IN, with the
# paths of the install it goes with: under PREFIX, or, with CONV_RELOCATABLE,
# under whichever folder a tarball is unpacked in; CONV_GDB_LOADER names the
# file through which a package loads the GDB command into every session.
# Run at configure time for the build tree's copy, and again at install
# time, where cmake --install --prefix may give another prefix.

# How to load the GDB command from SOURCE, by hand or from GDB's init file,
# then TAIL.
function(gdb_load source tail)
  set(CONV_GDB_LOADED "Load it in GDB, or for every session from GDB's init file in the home
folder, which
.B gdb \\-\\-help
names, with the line
.PP
.RS
.EX
source ${source}
.EE
.RE
.PP
${tail}" PARENT_SCOPE)
endfunction()

if(CONV_WINDOWS)
  set(CONV_RUN conv.exe)
  set(CONV_GDB_EXTENSION conv.py)
  set(CONV_GDB_SOURCE C:/path/to/conv.py)
  set(CONV_SAMPLE sample.dump)
  set(CONV_COMMAND conv.exe)
  set(CONV_NO_OPTIONS ".B conv.exe\\~/?\\&
looks for a file named /?\\&, as
.B conv.exe \\-\\-help
looks for one named \\-\\-help,")
  gdb_load(${CONV_GDB_SOURCE} "It lies beside conv.exe: name their folder in the line,
with forward slashes; it runs the conv.exe beside it.")
  set(CONV_DEFAULT_PROGRAM "the conv.exe in the extension's own folder, as this
folder has them; else conv.exe on
.BR PATH .")
  set(CONV_CHARSET "GDB converts what it prints, and the command's arguments, through its host
character set, which
.B show host\\-charset
names; the command shows a byte of a path or a message that the set lacks
as \\exNN.")
  # Roff comments, where a Linux system has more to say.
  set(CONV_PIPE ".\\\" No standard input as a file on this system.")
  set(CONV_RAW_WORDS ".\\\" No od on this system.")
  set(CONV_SEE_ALSO "README.txt beside conv.exe, and GDB's own manual for its commands.")
else()
  set(CONV_RUN conv)
  set(CONV_NO_OPTIONS ".B conv \\-\\-help
looks for a file named \\-\\-help,")
  string(CONCAT CONV_PIPE "To read a pipe, name standard input:\n"
                          ".BR \"... | conv /dev/stdin\" .\n"
                          "A named pipe (FIFO) makes conv wait until something opens it to write.")
  string(CONCAT CONV_RAW_WORDS ".PP\nShow the raw words of a dump:\n.PP\n.RS\n.EX\n"
                               "$ od \\-A d \\-t x4 \\-\\-endian=big queues.dump\n.EE\n.RE")
  string(CONCAT CONV_SEE_ALSO ".BR gdb (1),\n.BR od (1)")
  set(CONV_DEFAULT_PROGRAM "the conv in the extension's own folder; else, for
an extension installed as
.IR prefix /share/conv/gdb/conv.py,
the conv installed as
.IR prefix /bin/conv;
else conv on
.BR PATH .")
  set(CONV_CHARSET "GDB converts what it prints, and the command's arguments, through the
locale's character set.
In the C locale, whose set is ASCII, the command shows a byte of a path or
a message that the set lacks as \\exNN, and GDB itself refuses an
.I address
that holds a non-ASCII letter before the command sees it (\\(lqCould not
convert arguments to Python string\\(rq).
A UTF-8 locale, such as
.BR \"LC_ALL=C.UTF\\-8\" ,
lifts both.")
  set(prefix ${PREFIX})
  set(CONV_COMMAND "$ conv")
  if(CONV_RELOCATABLE)
    set(prefix DIR)
    set(CONV_COMMAND "$ DIR/bin/conv")
  endif()
  set(CONV_GDB_EXTENSION ${prefix}/${DATADIR}/conv/gdb/conv.py)
  set(CONV_GDB_SOURCE ${CONV_GDB_EXTENSION})
  set(CONV_SAMPLE ${prefix}/${DOCDIR}/examples/sample.dump)
  set(tail "It runs the conv installed beside it.")
  if(CONV_RELOCATABLE)
    string(CONCAT tail "Here\n.I DIR\nis the folder that holds\n.BR bin/conv :\n"
                       "the tarball's own folder, or the prefix it was unpacked into.\n${tail}")
  endif()
  gdb_load(${CONV_GDB_SOURCE} "${tail}")
  if(CONV_GDB_LOADER)
    set(CONV_GDB_LOADED "The Debian package conv loads it into every session from
.IR ${CONV_GDB_LOADER} ,
so that the commands are there as GDB starts, and they run the conv installed
beside it.
.B gdb \\-nx
starts a session without it, and without any other init file; there,
.B source ${CONV_GDB_SOURCE}
loads it.")
  endif()
endif()
set(CONV_GDB_EXAMPLE_SOURCE "(gdb) source ${CONV_GDB_SOURCE}\n")
if(CONV_GDB_LOADER)
  set(CONV_GDB_EXAMPLE_SOURCE)
endif()
configure_file(${MANUAL_IN} ${MANUAL_OUT} @ONLY)
