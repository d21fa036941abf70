# Empty compiler generated dependencies file for argc0.
# This may be replaced when dependencies are built.
