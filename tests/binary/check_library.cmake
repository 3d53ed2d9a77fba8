# Reads the built library's tables with objdump and fails on anything the host would not
# expect: a symbol exported beyond the four entry points, or (Windows) an import from a DLL
# that is not part of the system. With PROGRAM=ON (orvane-host) nothing may be exported.
#   cmake -DOBJDUMP=... -DLIBRARY=... -DFORMAT=pe|elf [-DPROGRAM=ON] -P check_library.cmake
if(PROGRAM)
  set(entry_points "")
else()
  set(entry_points DestroyObject GetClassNames GetClassObject SetPlatformCapabilities)
endif()
set(system_dlls KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll)
# objdump translates its headings ("DLL Name:" among them) into the caller's language; the
# patterns below are for the untranslated ones.
set(ENV{LC_ALL} C)

if(FORMAT STREQUAL "pe")
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
else()
  execute_process(COMMAND ${OBJDUMP} -T ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "objdump could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${table}")

set(exports)
set(imports)
set(in_export_names OFF)
foreach(line IN LISTS lines)
  if(FORMAT STREQUAL "pe")
    if(line MATCHES "DLL Name: (.+)$")
      list(APPEND imports "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_export_names ON)
    elseif(in_export_names AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    elseif(in_export_names)
      set(in_export_names OFF)
    endif()
  elseif(line MATCHES "^[0-9a-f]+ g +D[FO] +[^\t]+\t[0-9a-f]+ +[^ ]+ +(.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The C runtime's start-up files give an i386 program one export of their own, which glibc
# reads to tell the program's stdio from an old one.
if(PROGRAM)
  list(REMOVE_ITEM exports _IO_stdin_used)
endif()
list(SORT exports)
if(NOT "${exports}" STREQUAL "${entry_points}")
  message(FATAL_ERROR "exports: ${exports}; expected exactly: ${entry_points}")
endif()
foreach(dll IN LISTS imports)
  list(FIND system_dlls "${dll}" known)
  if(known EQUAL -1)
    message(FATAL_ERROR "imports ${dll}, which is not a system DLL")
  endif()
endforeach()
message(STATUS "exports: ${exports}; imports: ${imports}")
