# Empty custom commands generated dependencies file for gdb_target.
# This may be replaced when dependencies are built.
