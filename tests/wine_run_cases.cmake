# cmake/wine-run.sh, given a stand-in for Wine (tests/stand_in_emulator.sh
# as wine, wine64 and wineserver): each form of Wine's report of a crash,
# on either stream, fails the run with 134 whatever Wine's exit code; with
# no such report the run ends with Wine's exit code, and a program's own
# words are not taken for Wine's; the program's output passes unchanged.
# Then, under real Wine, the tree's emulator runs in the tree's own prefix.
#     cmake -DWINE_RUN=wine-run.sh -DSTAND_IN=stand_in_emulator.sh -DEMULATOR=... [-DSIDE=--win64]
#           -DPREFIX=dir -DWORK=dir -P wine_run_cases.cmake
file(REMOVE_RECURSE "${WORK}")
foreach(tool wine wine64 wineserver)
    file(MAKE_DIRECTORY "${WORK}/bin")
    file(CREATE_LINK "${STAND_IN}" "${WORK}/bin/${tool}" SYMBOLIC)
endforeach()
# Prefixes made already: the stand-in makes none.
foreach(prefix wine-prefix wine64-prefix)
    file(WRITE "${WORK}/${prefix}/system.reg" "")
endforeach()

# expect(STATUS BITS STREAM TEXT EXIT): wine-run.sh runs a BITS-bit program
# under a Wine that writes TEXT (printf's escapes) on STREAM and exits EXIT;
# the run ends with STATUS, saying it crashed if STATUS is 134.
function(expect status bits stream text exit)
    set(side "")
    if(bits EQUAL 64)
        set(side --win64)
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${WORK}/bin:$ENV{PATH}" "PALETRIX_WINE_TREE=${WORK}"
                            "${WINE_RUN}" ${side} stand-in.exe --${stream} "${text}" --exit ${exit}
                    RESULT_VARIABLE result OUTPUT_FILE "${WORK}/output" ERROR_VARIABLE errors)
    # Read from a file, as written: an output variable would lose the \r.
    file(READ "${WORK}/output" output_bytes HEX)
    string(REPLACE "\\r" "\r" written "${text}")
    string(REPLACE "\\n" "\n" written "${written}")
    set(name "${bits}-bit, '${text}' on ${stream}, exit ${exit}")
    if(NOT result EQUAL status)
        message(FATAL_ERROR "${name}: wine-run.sh gave exit ${result}, not ${status}, and:\n${errors}")
    endif()
    set(said "wine-run: stand-in.exe crashed")
    string(FIND "${errors}" "${said}" at)
    if((status EQUAL 134 AND at EQUAL -1) OR (NOT status EQUAL 134 AND NOT at EQUAL -1))
        message(FATAL_ERROR "${name}: wine-run.sh's errors were:\n${errors}\n"
                            "expected '${said}' only after a crash")
    endif()
    if(stream STREQUAL "stdout")
        string(HEX "${written}" written_bytes)
        if(NOT output_bytes STREQUAL written_bytes)
            message(FATAL_ERROR "${name}: wine-run.sh wrote the bytes ${output_bytes}, "
                                "not the program's ${written_bytes}")
        endif()
    else()
        if(NOT output_bytes STREQUAL "")
            message(FATAL_ERROR "${name}: wine-run.sh wrote the bytes ${output_bytes}, where the program wrote none")
        endif()
        string(FIND "${errors}" "${written}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${name}: the program's errors were not passed on:\n${errors}")
        endif()
    endif()
    message(STATUS "${name}: exit ${result}")
endfunction()

# Wine 8.0's own words on standard error, each reason it gives.
set(_starting " (thread 0024), starting debugger...\\n")
expect(134 32 stderr "wine: Unhandled page fault on write access to 00000000 at address 004015D5${_starting}" 0)
expect(134 32 stderr "wine: Unhandled exception 0xc000008e in thread 24 at address 00401718${_starting}" 0)
expect(134 32 stderr "wine: Unimplemented function msvcrt.dll._foo called at address 7B012345${_starting}" 0)
expect(134 64 stderr "wine: Unhandled page fault on read access to 0000000000000010 at address 0000000140001669${_starting}" 5)
# winedbg's report, after the program's own lines.
set(_run "[ RUN      ] CrashProbe.Crashes\\r\\n")
expect(134 32 stdout "${_run}Unhandled exception: page fault on write access to 0x00000000 in 32-bit code (0x004015d5).\\n" 0)
expect(134 64 stdout "Unhandled exception: divide by zero in 64-bit code (0x0000014000169e).\\n" 5)
expect(134 32 stderr "Unhandled exception: illegal instruction in 32-bit code (0x00401749).\\n" 0)
# No crash: the program's output as it wrote it, and its exit code.
expect(0 32 stdout "Running main()\\r\\n[  PASSED  ] 2 tests.\\r\\nno end of line" 0)
expect(3 64 stdout "exit 3\\r\\n" 3)
expect(0 32 stdout "log: Unhandled exception: none\\r\\nUnhandled exceptions: 0\\r\\n" 0)
expect(0 32 stderr "wine: created the configuration directory '/tmp/prefix'\\nerror: wine: Unhandled page fault\\n" 0)

# The tree's emulator, under real Wine, in the tree's prefix.
execute_process(COMMAND ${EMULATOR} ${SIDE} cmd /c echo %WINEPREFIX%
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(STRIP "${output}" output)
if(NOT result EQUAL 0 OR NOT output STREQUAL PREFIX)
    message(FATAL_ERROR "The tree's emulator ran Wine in '${output}' (exit ${result}), not in ${PREFIX}:\n${errors}")
endif()
message(STATUS "The tree's emulator runs Wine in ${PREFIX}")
