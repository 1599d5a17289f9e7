# Copies the programs of PROGRAMS ("built-file=name" entries) into OUT_DIR
# under their setup-folder names.
foreach(entry ${PROGRAMS})
  string(REGEX REPLACE "=[^=]*$" "" built ${entry})
  string(REGEX REPLACE ".*=" "" name ${entry})
  file(COPY_FILE ${built} ${OUT_DIR}/${name})
endforeach()
