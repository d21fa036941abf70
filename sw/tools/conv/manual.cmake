# Writes the manual, MANUAL_OUT, from its template, MANUAL_IN, with the
# paths of the install it goes with: under PREFIX, or, with CONV_RELOCATABLE,
# under whichever folder a tarball is unpacked in; CONV_GDB_LOADER names the
# file through which a package loads the GDB command into every session.
# Run at configure time for the build tree's copy, and again at install
# time, where cmake --install --prefix may give another prefix.
if(CONV_WINDOWS)
  set(CONV_GDB_EXTENSION conv.py)
  set(CONV_GDB_SOURCE C:/path/to/conv.py)
  set(CONV_SAMPLE sample.dump)
  set(CONV_COMMAND conv.exe)
  string(CONCAT CONV_GDB_LOADED "It lies beside conv.exe: name their folder in the line,\n"
                                "with forward slashes; it runs the conv.exe beside it.")
  # Roff comments, where a Linux system has more to say.
  set(CONV_PIPE ".\\\" No standard input as a file on this system.")
  set(CONV_RAW_WORDS ".\\\" No od on this system.")
  set(CONV_SEE_ALSO ".BR gdb (1)")
else()
  string(CONCAT CONV_PIPE "To read a pipe, name standard input:\n"
                          ".BR \"... | conv /dev/stdin\" .\n"
                          "A named pipe (FIFO) makes conv wait until something opens it to write.")
  string(CONCAT CONV_RAW_WORDS ".PP\nShow the raw words of a dump:\n.PP\n.RS\n.EX\n"
                               "$ od \\-A d \\-t x4 \\-\\-endian=big queues.dump\n.EE\n.RE")
  string(CONCAT CONV_SEE_ALSO ".BR gdb (1),\n.BR od (1)")
  set(prefix ${PREFIX})
  if(CONV_RELOCATABLE)
    set(prefix DIR)
  endif()
  set(CONV_GDB_EXTENSION ${prefix}/${DATADIR}/conv/gdb/conv.py)
  set(CONV_GDB_SOURCE ${CONV_GDB_EXTENSION})
  set(CONV_SAMPLE ${prefix}/${DOCDIR}/examples/sample.dump)
  set(CONV_COMMAND "$ conv")
  set(CONV_GDB_LOADED "It runs the conv installed beside it.")
  if(CONV_RELOCATABLE)
    string(CONCAT CONV_GDB_LOADED "Here\n.I DIR\nis the folder that holds\n.BR bin/conv :\n"
                                  "the tarball's own folder, or the prefix it was unpacked "
                                  "into.\n${CONV_GDB_LOADED}")
  endif()
  if(CONV_GDB_LOADER)
    string(CONCAT CONV_GDB_LOADED "The Debian package conv loads it into every session from\n"
                                  ".IR ${CONV_GDB_LOADER} ;\n.B gdb \\-nx\n"
                                  "starts a session without it, and without any other init file.")
  endif()
endif()
configure_file(${MANUAL_IN} ${MANUAL_OUT} @ONLY)
