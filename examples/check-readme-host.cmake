# Builds the README's first C host (the c block that holds "/* host.c:"), or
# with -DHOST=image its batch host ("/* image.c:", with CASES right and
# LIBRARY paletrix_batch.dll), as
# its readers would, with the mingw-w64 COMPILER and every warning an error,
# and runs it under EMULATOR in a folder of WORK for each of CASES:
#   right        LIBRARY beside it: prints what its last comment says, exits 0
#   none         no DLL: the loader's reason, error 126
#   no-function  a paletrix.dll without the functions: the lookup's reason, error 127
#   other        LIBRARY, the other bitness's DLL, beside it, and the host BITS-bit:
#                exactly the text the README shows after the host (its 64-bit
#                host's, the bitness put in), error 193
# A failing case must exit non-zero and write one line (other: two), print
# nothing, and put the DLL's name in for the reason's "%1": under Wine a
# call through a null pointer may still exit 0.
#     cmake -DCOMPILER=... -DEMULATOR=... -DWORK=... [-DLIBRARY=...] [-DCASES=...] [-DBITS=32|64]
#           -P check-readme-host.cmake
cmake_minimum_required(VERSION 3.20)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include("${root}/cmake/doc-snippets.cmake")
if(NOT DEFINED HOST)
    set(HOST host)
endif()
if(NOT DEFINED CASES)
    set(CASES right none no-function)
endif()

file(READ "${root}/README.md" readme)
snippet(host "${readme}" c "/* ${HOST}.c:")
if(NOT host MATCHES "/\\* printed: ([^*]*) \\*/")
    message(FATAL_ERROR "the README's ${HOST}.c says nowhere what it prints")
endif()
set(printed "${CMAKE_MATCH_1}\n")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/${HOST}.c" "${host}")
run("${COMPILER}" -std=c89 -pedantic-errors -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow
    -Wcast-qual -Wformat=2 -Wstrict-prototypes -Wmissing-prototypes -Werror
    "-I${root}/include" "${WORK}/${HOST}.c" -o "${WORK}/${HOST}.exe")

foreach(case IN LISTS CASES)
    set(dir "${WORK}/${case}")
    file(MAKE_DIRECTORY "${dir}")
    file(COPY "${WORK}/${HOST}.exe" DESTINATION "${dir}")
    if(case STREQUAL "right")
        set(reason "")
        file(COPY "${LIBRARY}" DESTINATION "${dir}")
    elseif(case STREQUAL "other")
        snippet(reason "${readme}" text "error 193")
        if(BITS EQUAL 32)
            string(REPLACE "64-bit" "32-bit" reason "${reason}")
        elseif(NOT BITS EQUAL 64)
            message(FATAL_ERROR "the case other needs BITS, 32 or 64")
        endif()
        file(COPY "${LIBRARY}" DESTINATION "${dir}")
    elseif(case STREQUAL "no-function")
        set(reason "ClrRgbToHsb[^\n]*: error 127")
        file(WRITE "${WORK}/no-function.c" "int paletrix_no_function;\n")
        run("${COMPILER}" -shared "${WORK}/no-function.c" -o "${dir}/paletrix.dll")
    elseif(case STREQUAL "none")
        set(reason "error 126")
    else()
        message(FATAL_ERROR "unknown case ${case}")
    endif()
    execute_process(COMMAND ${EMULATOR} "${dir}/${HOST}.exe"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    string(REPLACE "\r" "" out "${out}")
    string(REPLACE "\r" "" err "${err}")
    set(ok FALSE)
    if(NOT reason)
        if(status EQUAL 0 AND out STREQUAL printed AND err STREQUAL "")
            set(ok TRUE)
        endif()
    elseif(NOT status EQUAL 0 AND out STREQUAL "" AND NOT err MATCHES "%1")
        if(case STREQUAL "other")
            if(err STREQUAL reason)
                set(ok TRUE)
            endif()
        elseif(err MATCHES "^[^\n]*paletrix\\.dll[^\n]*${reason}: [A-Za-z][^\n]*\n$")
            set(ok TRUE)
        endif()
    endif()
    if(NOT ok)
        message(FATAL_ERROR "${case}: exit ${status}, printed '${out}', wrote '${err}'")
    endif()
    string(STRIP "${out}${err}" shown)
    message(STATUS "${case}: ${shown}")
endforeach()
