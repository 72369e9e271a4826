# Fails unless the documents show the C# code as it is, and their snippets
# work: docs/abi.md's copy of Paletrix.cs has the file's code (its comments
# and indentation may differ); the README's Demo.cs, with docs/abi.md's
# Demo.exe.config beside it, runs under Mono against a directory that holds
# only libpaletrix.so.0 and prints what its comments say; docs/abi.md's .NET
# resolver compiles (against NativeLibraryStub.cs).
#     cmake -DDECLARATIONS=Paletrix.cs -DDOCUMENT=abi.md -DREADME=README.md
#           -DWORK=dir -DSONAME_DIR=dir -P check-docs.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${DECLARATIONS}" declarations)
file(READ "${DOCUMENT}" document)
file(READ "${README}" readme)

# snippet(OUT TEXT LANGUAGE KEY): the first fenced LANGUAGE block of TEXT that holds KEY.
function(snippet out text language key)
    set(rest "${text}")
    while(TRUE)
        string(FIND "${rest}" "```${language}\n" start)
        if(start EQUAL -1)
            message(FATAL_ERROR "no ${language} block with ${key}")
        endif()
        string(LENGTH "```${language}\n" fence)
        math(EXPR start "${start} + ${fence}")
        string(SUBSTRING "${rest}" ${start} -1 rest)
        string(FIND "${rest}" "```" end)
        string(SUBSTRING "${rest}" 0 ${end} block)
        string(FIND "${block}" "${key}" at)
        if(NOT at EQUAL -1)
            set(${out} "${block}" PARENT_SCOPE)
            return()
        endif()
        string(SUBSTRING "${rest}" ${end} -1 rest)
    endwhile()
endfunction()

# code_of(OUT TEXT): what a compiler reads of C# TEXT, line by line: without
# // comments (outside strings), indentation, trailing blanks and empty lines.
function(code_of out text)
    set(code "")
    while(NOT text STREQUAL "")
        string(FIND "${text}" "\n" end)
        if(end EQUAL -1)
            set(line "${text}")
            set(text "")
        else()
            string(SUBSTRING "${text}" 0 ${end} line)
            math(EXPR end "${end} + 1")
            string(SUBSTRING "${text}" ${end} -1 text)
        endif()
        string(REGEX REPLACE "^(([^\"/]|\"([^\"\\]|\\\\.)*\"|/[^/\"])*)//.*$" "\\1" line "${line}")
        string(STRIP "${line}" line)
        if(NOT line STREQUAL "")
            string(APPEND code "${line}\n")
        endif()
    endwhile()
    set(${out} "${code}" PARENT_SCOPE)
endfunction()

# run(COMMAND...): runs a command, failing with its output if it fails;
# its output in `output`.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK}")
snippet(shown "${document}" csharp "public static class Paletrix")
code_of(shown_code "${shown}")
code_of(file_code "${declarations}")
if(NOT shown_code STREQUAL file_code)
    file(WRITE "${WORK}/shown.code" "${shown_code}")
    file(WRITE "${WORK}/file.code" "${file_code}")
    message(FATAL_ERROR "${DOCUMENT} does not show the code of ${DECLARATIONS} as it is: "
                        "diff ${WORK}/file.code ${WORK}/shown.code")
endif()
snippet(demo "${readme}" csharp "static class Demo")
snippet(config "${document}" xml "<dllmap")
snippet(resolver "${document}" csharp "SetDllImportResolver(")
file(WRITE "${WORK}/Demo.cs" "${demo}")
file(WRITE "${WORK}/Demo.exe.config" "${config}")
file(WRITE "${WORK}/Resolver.cs" "${resolver}")

run(mcs -warnaserror "-out:${WORK}/Demo.exe" "${WORK}/Demo.cs" "${DECLARATIONS}")
run("${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${SONAME_DIR}" mono "${WORK}/Demo.exe")
string(REGEX MATCHALL "// [^\n]*" expected "${demo}")
string(REPLACE "// " "" expected "${expected}")
string(REGEX REPLACE "\n$" "" output "${output}")
string(REPLACE "\n" ";" output "${output}")
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "Demo.cs printed\n${output}\nnot\n${expected}")
endif()

get_filename_component(here "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
run(mcs -warnaserror -target:library "-out:${WORK}/Resolver.dll" "${WORK}/Resolver.cs"
    "${DECLARATIONS}" "${here}/NativeLibraryStub.cs")
