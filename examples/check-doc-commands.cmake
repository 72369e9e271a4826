# Runs the commands of DOCUMENT's sh block that holds KEY as a reader would
# who copies them: with sh -e, in WORK, a copy of examples/linked with its
# main.c also as my_host.c, each PLACEHOLDER=VALUE of SUBSTITUTE put in. Fails,
# with their output, if one of them fails.
#     cmake -DDOCUMENT=... -DKEY=... -DWORK=... "-DSUBSTITUTE=<a>=...;<b>=..." -P check-doc-commands.cmake
cmake_minimum_required(VERSION 3.20)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include("${root}/cmake/doc-snippets.cmake")

file(READ "${DOCUMENT}" document)
snippet(commands "${document}" sh "${KEY}")
foreach(pair IN LISTS SUBSTITUTE)
    if(NOT pair MATCHES "^([^=]+)=(.*)$")
        message(FATAL_ERROR "not PLACEHOLDER=VALUE: ${pair}")
    endif()
    string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" commands "${commands}")
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${root}/examples/linked/" DESTINATION "${WORK}")
configure_file("${root}/examples/linked/main.c" "${WORK}/my_host.c" COPYONLY)
string(STRIP "${commands}" shown)
message(STATUS "in ${WORK}:\n${shown}")
# Nothing of this shell's finds the library for them.
run("${CMAKE_COMMAND}" -E chdir "${WORK}" "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH
    sh -ec "${commands}")
string(STRIP "${output}" output)
string(REGEX MATCH "[^\n]*$" last "${output}")
message(STATUS "the last line they print: ${last}")
