# Copies the programs of PROGRAMS that are built in BIN_DIR into OUT_DIR; the
# others are reported and left out, so the setup folder holds what exists.
foreach(program ${PROGRAMS})
  if(EXISTS ${BIN_DIR}/${program})
    file(COPY ${BIN_DIR}/${program} DESTINATION ${OUT_DIR})
  else()
    message(STATUS "mkpackage: ${program} is not built yet; the setup folder lacks it")
  endif()
endforeach()
