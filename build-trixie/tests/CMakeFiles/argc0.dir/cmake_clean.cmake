file(REMOVE_RECURSE
  "CMakeFiles/argc0.dir/link.d"
  "CMakeFiles/argc0.dir/argc0.c.o"
  "CMakeFiles/argc0.dir/argc0.c.o.d"
  "argc0"
  "argc0.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang C)
  include(CMakeFiles/argc0.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
