# Inspects a Windows module as a loader would see it, from the listing that objdump -p gives:
# - the C functions are exported under the expected ordinals and names, and under no other name; beside them
#   stand only the component interfaces (C++ symbols and initTessaroComponentLibrary);
# - the name table is in byte order, since a loader looks a name up by binary search in it;
# - the module imports from system libraries alone, so it needs no run-time library beside it.
#
# cmake -DOBJDUMP=<objdump> -DMODULE=<dll> -DEXPECTED=<list of "ordinal name" lines> -P checkmodule.cmake

cmake_minimum_required(VERSION 3.21)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${MODULE}")
endif()

# The export table lists each name with its ordinal less the ordinal base.
if(NOT listing MATCHES "Ordinal Base[ \t]+([0-9]+)")
    message(FATAL_ERROR "${MODULE} exports nothing")
endif()
set(base ${CMAKE_MATCH_1})
string(REGEX REPLACE ".*\\[Ordinal/Name Pointer\\] Table\n" "" names "${listing}")
string(REGEX REPLACE "\n[ \t]*\n.*" "" names "${names}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" names "${names}")
set(exports "")
set(faults "")
set(previous "")
foreach(entry IN LISTS names)
    string(REGEX REPLACE "\\[ *([0-9]+)\\] (.+)" "\\1;\\2" entry "${entry}")
    list(GET entry 0 index)
    list(GET entry 1 name)
    math(EXPR ordinal "${index} + ${base}")
    list(APPEND exports "${ordinal} ${name}")
    if(previous AND NOT previous STRLESS name)
        string(APPEND faults "\n  out of order: ${name} after ${previous}")
    endif()
    set(previous ${name})
endforeach()

file(STRINGS ${EXPECTED} expected REGEX "^[0-9]")
foreach(export IN LISTS expected)
    if(NOT export IN_LIST exports)
        string(APPEND faults "\n  missing: ${export}")
    endif()
endforeach()
foreach(export IN LISTS exports)
    if(NOT export IN_LIST expected AND NOT export MATCHES "^[0-9]+ (_Z|initTessaroComponentLibrary$)")
        string(APPEND faults "\n  not expected: ${export}")
    endif()
endforeach()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
foreach(import IN LISTS imports)
    string(TOLOWER "${import}" library)
    if(NOT library MATCHES "^(kernel32|user32|advapi32|ntdll|msvcrt|ucrtbase|ws2_32|bcrypt)\\.dll$|^api-ms-win-")
        string(APPEND faults "\n  imports a library that is not the system's: ${import}")
    endif()
endforeach()

if(faults)
    message(FATAL_ERROR "${MODULE}:${faults}")
endif()
list(LENGTH expected count)
list(JOIN imports ", " imports)
message("${MODULE}: ${count} functions under their ordinals and names, in order; imports ${imports}")
