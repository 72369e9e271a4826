# Runs paletrix-convert on every colour of the expected text and compares
# what it prints, line ends aside, with that text: the same on every build.
#     cmake -DPROGRAM=... [-DEMULATOR=...] -DEXPECTED=... -P check-output.cmake
file(STRINGS "${EXPECTED}" expected_lines)
set(expected "")
set(printed "")
foreach(line IN LISTS expected_lines)
    string(APPEND expected "${line}\n")
    if(line MATCHES "^RGB ([0-9]+), ([0-9]+), ([0-9]+)$")
        execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}
                        OUTPUT_VARIABLE output RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${PROGRAM} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} failed: ${result}")
        endif()
        string(REPLACE "\r" "" output "${output}")
        string(APPEND printed "${output}")
    endif()
endforeach()
if(NOT printed STREQUAL expected)
    message(FATAL_ERROR "printed:\n${printed}expected:\n${expected}")
endif()
