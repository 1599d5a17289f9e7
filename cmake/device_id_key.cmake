# The DES key that signs the device-ID entries of AudioConfig.cfg. All three
# programs and tools/devid-sign are built with the same value; the entries
# shipped in the package must be signed with it.
set(KV_DEVICE_ID_KEY "7B65781B33B11F54" CACHE STRING "DES key of the device-ID entries: 8 bytes as 16 hex digits")
string(LENGTH "${KV_DEVICE_ID_KEY}" key_length)
if(NOT key_length EQUAL 16 OR NOT KV_DEVICE_ID_KEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "KV_DEVICE_ID_KEY must be 16 hex digits (8 bytes), not '${KV_DEVICE_ID_KEY}'")
endif()
string(TOUPPER "${KV_DEVICE_ID_KEY}" KV_DEVICE_ID_KEY_HEX)
string(REGEX REPLACE "([0-9A-F][0-9A-F])" "0x\\1, " KV_DEVICE_ID_KEY_BYTES "${KV_DEVICE_ID_KEY_HEX}")
string(REGEX REPLACE ", $" "" KV_DEVICE_ID_KEY_BYTES "${KV_DEVICE_ID_KEY_BYTES}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/device_id_key.h.in ${CMAKE_BINARY_DIR}/generated/common/device_id_key.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
