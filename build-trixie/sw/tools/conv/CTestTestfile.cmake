# CMake generated Testfile for 
# Source directory: /work/wt/i29/sw/tools/conv
# Build directory: /work/wt/i29/build-trixie/sw/tools/conv
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
