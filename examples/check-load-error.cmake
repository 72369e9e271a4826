# Runs paletrix-convert copied alone into WORK (with LIBRARY beside it, if
# given) and checks that it fails with exit code 1 and that what it writes
# to stderr matches EXPECT: the loader's reason, not a bare "cannot load".
#     cmake -DPROGRAM=... [-DEMULATOR=...] -DWORK=... [-DLIBRARY=...] -DEXPECT=regex -P check-load-error.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(_name "${PROGRAM}" NAME)
file(COPY "${PROGRAM}" DESTINATION "${WORK}")
if(LIBRARY)
    file(COPY "${LIBRARY}" DESTINATION "${WORK}")
endif()
execute_process(COMMAND ${EMULATOR} "${WORK}/${_name}" 16 32 58
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
string(REPLACE "\r" "" errors "${errors}")
if(NOT result EQUAL 1 OR NOT output STREQUAL "" OR NOT errors MATCHES "${EXPECT}")
    message(FATAL_ERROR "exit ${result}, printed '${output}', wrote:\n${errors}expected:\n${EXPECT}")
endif()
message(STATUS "${errors}")
