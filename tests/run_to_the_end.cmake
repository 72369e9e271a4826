# Runs a GoogleTest program (under EMULATOR, if given) and passes only if it
# exited 0 and wrote its own report at its end with no failure: a crash that
# the emulator turns into exit code 0 (as Wine has done) leaves no report.
#     cmake -DPROGRAM=... [-DEMULATOR=...] -DREPORT=file.xml [-DARGUMENTS=a;b] -P run_to_the_end.cmake
get_filename_component(_report_dir "${REPORT}" DIRECTORY)
file(MAKE_DIRECTORY "${_report_dir}")
file(REMOVE "${REPORT}")
# Named relative to the working directory: a Windows program under Wine does
# not take a Unix path.
get_filename_component(_report_name "${REPORT}" NAME)
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${ARGUMENTS} "--gtest_output=xml:${_report_name}"
                WORKING_DIRECTORY "${_report_dir}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed: exit ${result}")
endif()
if(NOT EXISTS "${REPORT}")
    message(FATAL_ERROR "${PROGRAM} exited 0 without reaching its end: it wrote no report")
endif()
file(READ "${REPORT}" report)
if(NOT report MATCHES "<testsuites tests=\"[1-9][0-9]*\" failures=\"0\" disabled=\"[0-9]+\" errors=\"0\"")
    string(REGEX MATCH "<testsuites [^>]*>" summary "${report}")
    message(FATAL_ERROR "${PROGRAM} exited 0, but its report says: ${summary}")
endif()
