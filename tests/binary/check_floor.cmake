# Reads a Linux library's dynamic symbols and NEEDED list with objdump and fails, naming each
# symbol or library, on anything that would keep it from loading on an older system than this
# one: a symbol version above the floor, a library other than the C runtime's own, or an old
# dlopen/dlsym version without libdl.so.2, which holds those below glibc 2.34.
#   cmake -DOBJDUMP=... -DLIBRARY=... -P check_floor.cmake
cmake_minimum_required(VERSION 3.20)

set(floor_GLIBC 2.17)
set(floor_GLIBCXX 3.4.21)
set(floor_CXXABI 1.3.9)
set(allowed_needed libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 libgcc_s.so.1 libstdc++.so.6)
# The functions that moved from libdl.so.2 into libc.so.6 in glibc 2.34.
set(libdl_functions dladdr dladdr1 dlclose dlerror dlinfo dlmopen dlopen dlsym dlvsym)

function(read_table option out)
  # objdump's own words and numbers, whatever the caller's locale.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${OBJDUMP} ${option} ${LIBRARY}
                  OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objdump ${option} could not read ${LIBRARY}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(problems)
set(versioned 0)
set(old_libdl_symbols)
read_table(-T symbols)
foreach(line IN LISTS symbols)
  # "00000000      DF *UND*	00000000 (GLIBC_2.0)  dlsym": the version in parentheses when
  # it is not the default one, the name last.
  if(NOT line MATCHES "^[0-9a-f]+ .*\t[0-9a-f]+ +\\(?([A-Z]+)_([0-9.]+)\\)? +([^ ]+)$")
    continue()
  endif()
  set(namespace ${CMAKE_MATCH_1})
  set(version ${CMAKE_MATCH_2})
  set(symbol ${CMAKE_MATCH_3})
  math(EXPR versioned "${versioned} + 1")
  if(DEFINED floor_${namespace} AND version VERSION_GREATER floor_${namespace})
    list(APPEND problems
         "${symbol} needs ${namespace}_${version}, above the floor ${namespace}_${floor_${namespace}}")
  endif()
  if(namespace STREQUAL "GLIBC" AND symbol IN_LIST libdl_functions AND version VERSION_LESS 2.34)
    list(APPEND old_libdl_symbols "${symbol}@GLIBC_${version}")
  endif()
endforeach()
if(versioned EQUAL 0)
  # A table read as empty would pass anything.
  message(FATAL_ERROR "no versioned symbol found in ${LIBRARY}: objdump -T output not understood")
endif()

set(needed)
read_table(-p headers)
foreach(line IN LISTS headers)
  if(line MATCHES "^ +NEEDED +(.+)$")
    list(APPEND needed ${CMAKE_MATCH_1})
    if(NOT CMAKE_MATCH_1 IN_LIST allowed_needed)
      list(APPEND problems "needs ${CMAKE_MATCH_1}, which is not one of the C runtime's libraries")
    endif()
  endif()
endforeach()
if(old_libdl_symbols AND NOT "libdl.so.2" IN_LIST needed)
  list(JOIN old_libdl_symbols ", " listed)
  list(APPEND problems "${listed} without libdl.so.2 in NEEDED, which holds them below glibc 2.34")
endif()

list(JOIN needed ", " needed_listed)
if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "${LIBRARY} is above the floor:\n  ${listed}")
endif()
message(STATUS "${LIBRARY}: ${versioned} versioned symbols within GLIBC_${floor_GLIBC}, "
               "GLIBCXX_${floor_GLIBCXX}, CXXABI_${floor_CXXABI}; needs ${needed_listed}")
