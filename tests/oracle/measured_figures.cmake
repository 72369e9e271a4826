# docs/abi.md's measured figures: the section between the two markers below
# is the table of what the oracle records in its report (figures.h), one
# row a figure, sorted. Fails where DOCUMENT's section is another; with
# -DUPDATE=ON writes it instead. After a change that moves a figure:
#     ctest --test-dir build/native -R paletrix_oracle_tests
#     cmake -DREPORT=build/native/tests/reports/paletrix_oracle_tests.xml -DDOCUMENT=docs/abi.md \
#           -DUPDATE=ON -P tests/oracle/measured_figures.cmake
cmake_minimum_required(VERSION 3.20)
set(begin "<!-- measured figures: written by tests/oracle/measured_figures.cmake from the oracle's report -->\n")
set(end "<!-- end of the measured figures -->\n")

file(READ "${REPORT}" report)
string(REGEX MATCHALL "<property name=\"[^\"]*\" value=\"[^\"]*\"" properties "${report}")
set(rows "")
foreach(property IN LISTS properties)
    string(REGEX MATCH "name=\"([^\"]*)\" value=\"([^\"]*)\"" _ "${property}")
    # No entities to undo: the figures hold none of the characters they
    # stand for (figures.h).
    list(APPEND rows "| ${CMAKE_MATCH_1} | ${CMAKE_MATCH_2} |")
endforeach()
if(rows STREQUAL "")
    message(FATAL_ERROR "${REPORT} holds no figures: run the whole oracle first")
endif()
list(SORT rows)
list(JOIN rows "\n" table)
set(generated "${begin}| Figure | Bound | Measured |\n|---|---|---|\n${table}\n${end}")

file(READ "${DOCUMENT}" document)
string(FIND "${document}" "${begin}" first)
string(FIND "${document}" "${end}" last)
if(first EQUAL -1 OR last LESS first)
    message(FATAL_ERROR "${DOCUMENT} has no section between \"${begin}\" and \"${end}\"")
endif()
string(LENGTH "${end}" end_length)
math(EXPR length "${last} + ${end_length} - ${first}")
string(SUBSTRING "${document}" ${first} ${length} committed)
if(committed STREQUAL generated)
    return()
endif()
if(UPDATE)
    string(REPLACE "${committed}" "${generated}" document "${document}")
    file(WRITE "${DOCUMENT}" "${document}")
    message(STATUS "wrote the measured figures of ${DOCUMENT}")
    return()
endif()
# The rows that differ, either way.
string(REPLACE "\n" ";" committed_rows "${committed}")
set(differ "")
foreach(row IN LISTS rows)
    if(NOT row IN_LIST committed_rows)
        string(APPEND differ "\n  measured:  ${row}")
    endif()
endforeach()
foreach(row IN LISTS committed_rows)
    if(row MATCHES "^\\| " AND NOT row IN_LIST rows AND NOT row MATCHES "^\\| Figure ")
        string(APPEND differ "\n  committed: ${row}")
    endif()
endforeach()
message(FATAL_ERROR "${DOCUMENT}'s measured figures are not the oracle's:${differ}\n"
                    "write them with -DUPDATE=ON (this script's first lines say how)")
