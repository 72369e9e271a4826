# The runner of the suite's programs fails, with the reason, on a program
# that crashes and on one that exits 0 before its end.
#     cmake -DPROBE=... [-DEMULATOR=...] -DRUNNER=run_to_the_end.cmake -DWORK=dir -P expect_crash_seen.cmake
foreach(case "Crashes;failed: exit" "ExitsEarly;exited 0 without reaching its end")
    list(GET case 0 test)
    list(GET case 1 reason)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${PROBE}" "-DEMULATOR=${EMULATOR}"
                            "-DREPORT=${WORK}/${test}.xml" "-DARGUMENTS=--gtest_filter=CrashProbe.${test}"
                            -P "${RUNNER}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    # CMake folds long messages: one line for the match.
    string(REGEX REPLACE "[ \n]+" " " folded "${errors}")
    if(result EQUAL 0 OR NOT folded MATCHES "${reason}")
        message(FATAL_ERROR "CrashProbe.${test}: the runner gave exit ${result} and:\n${errors}\n"
                            "expected a failure saying '${reason}'")
    endif()
    message(STATUS "CrashProbe.${test}: seen (${reason})")
endforeach()
