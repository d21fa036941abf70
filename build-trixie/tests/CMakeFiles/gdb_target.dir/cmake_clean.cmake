file(REMOVE_RECURSE
  "CMakeFiles/gdb_target"
  "target/nodebug.elf"
  "target/nosym.elf"
  "target/other.h"
  "target/queues.h"
  "target/target.elf"
  "target/waits.h"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/gdb_target.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
