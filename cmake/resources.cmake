# kv_embed_resource(<target> TYPE <name> ID <number> FILE <path> [DEPENDS <target>])
#
# Embeds the bytes of FILE in <target> as the Windows resource TYPE/ID, which
# FindResourceW (platform/modules.h) finds in the running program. The image
# carries, as plain ELF sections:
#   .kv_res.<TYPE>.<ID>  exactly the file's bytes (an empty file leaves none)
#   .kv_res.<TYPE>       the IDs of that type, each as NUL-terminated decimal text
# so that standard tools show them:
#   readelf -S prog                                 lists the sections
#   readelf -p .kv_res.APP prog                     lists the IDs of type APP
#   objcopy --dump-section .kv_res.APP.107=out prog extracts one resource
#
# TYPE is a name (letters, digits, '_', not starting with a digit), stored
# upper-cased as Windows does; ID is 1..65535. FILE may be a generator
# expression such as $<TARGET_FILE:kvpanel>; name that target in DEPENDS so it
# is built first and the resource is embedded again whenever it changes.
# Call this in the directory (or a file it includes) that creates <target>.
#
# How: the file is copied to a stable path in the build tree, and a small
# assembler source pulls it in with .incbin. The resource is thus an ordinary
# object of the target: the linker's output is final (no rewriting of the
# linked program afterwards), and the usual object dependency rebuilds it when
# the file changes. The sections are non-allocated, so a payload costs no
# memory until it is read, and marked "retain" so --gc-sections keeps them.

enable_language(ASM)

function(kv_embed_resource target)
  cmake_parse_arguments(ARG "" "TYPE;ID;FILE" "DEPENDS" ${ARGN})
  set(usage "kv_embed_resource(${target} TYPE <name> ID <number> FILE <path> [DEPENDS <target>])")
  if(ARG_UNPARSED_ARGUMENTS OR NOT DEFINED ARG_TYPE OR NOT DEFINED ARG_ID OR NOT DEFINED ARG_FILE)
    message(FATAL_ERROR "usage: ${usage}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${usage}: no target ${target}")
  endif()
  if(NOT ARG_TYPE MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${usage}: TYPE '${ARG_TYPE}' must be a name")
  endif()
  if(NOT ARG_ID MATCHES "^[0-9]+$" OR ARG_ID LESS 1 OR ARG_ID GREATER 65535)
    message(FATAL_ERROR "${usage}: ID '${ARG_ID}' must be a number from 1 to 65535")
  endif()
  string(TOUPPER "${ARG_TYPE}" type)
  math(EXPR id "${ARG_ID}")  # drops leading zeros, as the run side writes ids
  set(key "${type}.${id}")

  # Two resources under one key would be concatenated silently by the linker.
  get_property(embedded TARGET ${target} PROPERTY KV_EMBEDDED_RESOURCES)
  if(key IN_LIST embedded)
    message(FATAL_ERROR "${usage}: ${target} already carries ${type} ${id}")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY KV_EMBEDDED_RESOURCES ${key})

  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(blob ${folder}/${type}_${id}.bin)
  set(source ${folder}/${type}_${id}.S)
  if(NOT IS_ABSOLUTE "${ARG_FILE}" AND NOT ARG_FILE MATCHES "^\\$<")
    set(ARG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FILE})
  endif()
  add_custom_command(
    OUTPUT ${blob}
    COMMAND ${CMAKE_COMMAND} -E copy ${ARG_FILE} ${blob}
    DEPENDS ${ARG_FILE} ${ARG_DEPENDS}
    COMMENT "Resource ${type} ${id} of ${target}"
    VERBATIM)

  string(REPLACE "\\" "\\\\" quoted "${blob}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  file(CONFIGURE OUTPUT ${source} CONTENT "\
  .section \".kv_res.${type}.${id}\", \"R\", %progbits
  .incbin \"${quoted}\"
  .section \".kv_res.${type}\", \"R\", %progbits
  .asciz \"${id}\"
  .section .note.GNU-stack, \"\", %progbits
" @ONLY)
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${blob})
  target_sources(${target} PRIVATE ${source} ${blob})
endfunction()
