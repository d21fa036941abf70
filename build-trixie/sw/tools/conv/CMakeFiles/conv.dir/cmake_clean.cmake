file(REMOVE_RECURSE
  "CMakeFiles/conv.dir/link.d"
  "CMakeFiles/conv.dir/conv.cpp.o"
  "CMakeFiles/conv.dir/conv.cpp.o.d"
  "conv"
  "conv.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/conv.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
