# Fails when a shipped library has grown past its limit in bytes, naming both sizes.
#   cmake -DLIBRARY=... -DLIMIT=... -P check_size.cmake
file(SIZE ${LIBRARY} size)
get_filename_component(name ${LIBRARY} NAME)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${name} is ${size} bytes, above its limit of ${LIMIT} bytes")
endif()
message(STATUS "${name}: ${size} bytes, within its limit of ${LIMIT} bytes")
