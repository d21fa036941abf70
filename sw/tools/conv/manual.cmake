# Writes the manual, MANUAL_OUT, for the install it goes with: run as
# cmake -D...=... -P manual.cmake, or included with these variables set.
#
#   MANUAL_OUT       the page to write
#   PROJECT_VERSION  the version that its footer names
#   CONV_WINDOWS     ON for the Windows zip: conv.exe and conv.py side by side
#   CONV_BUILD_DIR   the build tree's folder of conv and conv.py, for the
#                    build tree's own page; SOURCE_DIR is then the source tree
#   PREFIX, DATADIR, DOCDIR
#                    else the install prefix and its folders, relative to it
#   CONV_RELOCATABLE ON for a tarball, whose paths start at whichever folder
#                    it is unpacked in
#   CONV_GDB_LOADER  the file through which a package loads the GDB command
#                    into every session
#
# The page is conv.1.in, beside this script, in which each line
# ".so NAME" stands for the fragment NAME.roff under manual/: the first
# found in the folders of the install's kind, most particular first, then
# in manual/ itself; a NAME with a folder names one file. Fragments are
# roff and may hold lines ".so NAME" of their own. Then each @VARIABLE@
# takes the install's value: conv's name and the paths, which differ in every
# install.

# Its variables stay its own where it is included.
block()
set(manual ${CMAKE_CURRENT_LIST_DIR}/manual)

if(CONV_WINDOWS)
  set(kinds windows)
  set(CONV_RUN conv.exe)
  set(CONV_COMMAND conv.exe)
  set(CONV_GDB_EXTENSION conv.py)
  set(CONV_GDB_SOURCE C:/path/to/conv.py)
  set(CONV_SAMPLE sample.dump)
elseif(CONV_BUILD_DIR)
  set(kinds build linux)
  set(CONV_RUN conv)
  set(CONV_COMMAND "$ ${CONV_BUILD_DIR}/conv")
  set(CONV_GDB_EXTENSION ${CONV_BUILD_DIR}/conv.py)
  set(CONV_GDB_SOURCE ${CONV_GDB_EXTENSION})
  set(CONV_SAMPLE ${SOURCE_DIR}/examples/sample.dump)
else()
  set(kinds prefix linux)
  set(CONV_RUN conv)
  set(CONV_COMMAND "$ conv")
  set(prefix ${PREFIX})
  if(CONV_RELOCATABLE)
    set(kinds relocatable ${kinds})
    set(prefix DIR)
    set(CONV_COMMAND "$ DIR/bin/conv")
  endif()
  if(CONV_GDB_LOADER)
    set(kinds loader ${kinds})
  endif()
  set(CONV_GDB_EXTENSION ${prefix}/${DATADIR}/conv/gdb/conv.py)
  set(CONV_GDB_SOURCE ${CONV_GDB_EXTENSION})
  set(CONV_SAMPLE ${prefix}/${DOCDIR}/examples/sample.dump)
endif()

# The fragment that a line ".so NAME" stands for, in out.
function(manual_fragment name out)
  set(folders ${kinds} .)
  if(name MATCHES "/")
    set(folders .)
  endif()
  foreach(folder IN LISTS folders)
    set(file ${manual}/${folder}/${name}.roff)
    if(EXISTS ${file})
      file(READ ${file} text)
      set(${out} "${text}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "manual: no fragment ${name}.roff for the kinds ${kinds}")
endfunction()

file(READ ${CMAKE_CURRENT_LIST_DIR}/conv.1.in page)
# A bound on fragments within fragments, against one that takes itself.
foreach(round RANGE 100)
  if(NOT page MATCHES "(^|\n)\\.so ([^\n]*)\n")
    break()
  endif()
  if(round EQUAL 100)
    message(FATAL_ERROR "manual: the fragments take each other without end")
  endif()
  set(line "${CMAKE_MATCH_0}")
  set(before "${CMAKE_MATCH_1}")
  manual_fragment("${CMAKE_MATCH_2}" fragment)
  string(REPLACE "${line}" "${before}${fragment}" page "${page}")
endforeach()
string(CONFIGURE "${page}" page @ONLY)
file(WRITE ${MANUAL_OUT} "${page}")
endblock()
