# CMake generated Testfile for 
# Source directory: /work/wt/i29
# Build directory: /work/wt/i29/build-sid
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("sw/tools/conv")
subdirs("tests")
