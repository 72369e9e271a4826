# The runner of the suite's programs fails, with the reason, on every end
# but a program's own report of no failure: the crash probe crashing, or
# exiting 0 before its end, under the tree's emulator; and under a stand-in
# emulator that exits 0, a report with failures or with no test, and no new
# report where an earlier run left one that passed. It passes that report.
#     cmake -DPROBE=... [-DEMULATOR=...] [-DCRASHED=regex] -DRUNNER=run_to_the_end.cmake
#           -DSTAND_IN=stand_in_emulator.sh -DWORK=dir -P expect_crash_seen.cmake
# CRASHED is what the runner says of the crash (by default, the exit code).
if(NOT DEFINED CRASHED)
    set(CRASHED "failed: exit")
endif()

# Reports as GoogleTest writes them, to be given by the stand-in.
set(_reports "${WORK}/runner-reports")
file(MAKE_DIRECTORY "${_reports}")
foreach(report "passed;2;0" "failed;2;1" "empty;0;0")
    list(GET report 0 name)
    list(GET report 1 tests)
    list(GET report 2 failures)
    file(WRITE "${_reports}/${name}.xml" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<testsuites tests=\"${tests}\" failures=\"${failures}\" disabled=\"0\" errors=\"0\""
         " time=\"0\" name=\"AllTests\">\n"
         "</testsuites>\n")
endforeach()

# expect(TEST REASON [STALE] EMULATOR...): the runner, given the probe's
# CrashProbe.TEST under EMULATOR, fails saying REASON, or passes if REASON is
# empty. STALE leaves a report that passed where the new one goes.
function(expect test reason)
    cmake_parse_arguments(PARSE_ARGV 2 arg "STALE" "" "")
    set(report "${WORK}/${test}.xml")
    file(REMOVE "${report}")
    if(arg_STALE)
        configure_file("${_reports}/passed.xml" "${report}" COPYONLY)
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${PROBE}" "-DEMULATOR=${arg_UNPARSED_ARGUMENTS}"
                            "-DREPORT=${report}" "-DARGUMENTS=--gtest_filter=CrashProbe.${test}"
                            -P "${RUNNER}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    # CMake folds long messages: one line for the match.
    string(REGEX REPLACE "[ \n]+" " " folded "${errors}")
    if(reason STREQUAL "")
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${test}: the runner gave exit ${result} and:\n${errors}\nexpected it to pass")
        endif()
        message(STATUS "${test}: passes")
    elseif(result EQUAL 0 OR NOT folded MATCHES "${reason}")
        message(FATAL_ERROR "${test}: the runner gave exit ${result} and:\n${errors}\n"
                            "expected a failure saying '${reason}'")
    else()
        message(STATUS "${test}: seen (${reason})")
    endif()
endfunction()

expect(Crashes "${CRASHED}" ${EMULATOR})
expect(ExitsEarly "exited 0 without reaching its end" ${EMULATOR})
set(_report_says "exited 0, but its report says: <testsuites")
expect(ReportsFailures "${_report_says} tests=\"2\" failures=\"1\"" "${STAND_IN}" --report "${_reports}/failed.xml")
expect(RunsNoTest "${_report_says} tests=\"0\"" "${STAND_IN}" --report "${_reports}/empty.xml")
expect(LeavesNoReport "exited 0 without reaching its end: it wrote no report" STALE "${STAND_IN}")
expect(Passes "" "${STAND_IN}" --report "${_reports}/passed.xml")
