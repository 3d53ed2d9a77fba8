# Reads a Linux library's or program's dynamic symbols and NEEDED list with objdump and fails,
# naming each symbol or library, on anything that would keep it from loading on an older
# system than this one: a symbol version above the floor, a library other than the C
# runtime's own, or an old dlopen/dlsym version without libdl.so.2, which holds those below
# glibc 2.34. With CXX_RUNTIME=linked-in (orvane-host, which carries its C++ runtime) no
# libstdc++ version may be needed at all.
#   cmake -DOBJDUMP=... -DBINARY=... [-DCXX_RUNTIME=linked-in] -P check_floor.cmake
cmake_minimum_required(VERSION 3.20)

set(floor_GLIBC 2.17)
set(floor_GLIBCXX 3.4.21)
set(floor_CXXABI 1.3.9)
# libgcc_s.so.1 as GCC 4.8 left it, the compiler of glibc 2.17's systems.
set(floor_GCC 4.8.0)
set(allowed_needed libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 libgcc_s.so.1 libstdc++.so.6
    ld-linux-x86-64.so.2 ld-linux.so.2)
if(CXX_RUNTIME STREQUAL "linked-in")
  set(forbidden_namespaces GLIBCXX CXXABI)
  list(REMOVE_ITEM allowed_needed libstdc++.so.6)
endif()
# Functions that moved into libc.so.6 in glibc 2.34, by the library that held them before:
# one bound to a version below 2.34 needs that library in NEEDED.
set(moved_libdl.so.2 dladdr dladdr1 dlclose dlerror dlinfo dlmopen dlopen dlsym dlvsym)
set(moved_libpthread.so.0 pthread_once __pthread_key_create pthread_key_create
    pthread_getspecific pthread_setspecific pthread_create pthread_join pthread_detach)
set(moved_from libdl.so.2 libpthread.so.0)

function(read_table option out)
  # objdump's own words and numbers, whatever the caller's locale.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${OBJDUMP} ${option} ${BINARY}
                  OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objdump ${option} could not read ${BINARY}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(problems)
set(versioned 0)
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
  if(namespace IN_LIST forbidden_namespaces)
    list(APPEND problems "${symbol} needs ${namespace}_${version}: the C++ runtime is to be linked in")
  elseif(DEFINED floor_${namespace} AND version VERSION_GREATER floor_${namespace})
    list(APPEND problems
         "${symbol} needs ${namespace}_${version}, above the floor ${namespace}_${floor_${namespace}}")
  endif()
  foreach(library IN LISTS moved_from)
    if(namespace STREQUAL "GLIBC" AND symbol IN_LIST moved_${library} AND version VERSION_LESS 2.34)
      list(APPEND old_symbols_of_${library} "${symbol}@GLIBC_${version}")
    endif()
  endforeach()
endforeach()
if(versioned EQUAL 0)
  # A table read as empty would pass anything.
  message(FATAL_ERROR "no versioned symbol found in ${BINARY}: objdump -T output not understood")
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
foreach(library IN LISTS moved_from)
  if(old_symbols_of_${library} AND NOT library IN_LIST needed)
    list(JOIN old_symbols_of_${library} ", " listed)
    list(APPEND problems "${listed} without ${library} in NEEDED, which holds them below glibc 2.34")
  endif()
endforeach()

list(JOIN needed ", " needed_listed)
if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "${BINARY} is above the floor:\n  ${listed}")
endif()
message(STATUS "${BINARY}: ${versioned} versioned symbols within GLIBC_${floor_GLIBC}, "
               "GLIBCXX_${floor_GLIBCXX}, CXXABI_${floor_CXXABI}, GCC_${floor_GCC}; "
               "needs ${needed_listed}")
