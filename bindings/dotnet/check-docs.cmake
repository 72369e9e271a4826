# Fails unless the documents show the C# code as it is, and their snippets
# work: docs/abi.md's excerpt of Paletrix.cs shows nothing the file does not
# hold (each line of its code one of the file's, in order; comments and
# indentation may differ, and it may leave lines out), shows every
# DllImport, and compiles by itself; the README's Demo.cs, with docs/abi.md's
# Demo.exe.config beside it, runs under Mono against a directory that holds
# only libpaletrix.so.0 and prints what its comments say; docs/abi.md's .NET
# resolver compiles (against NativeLibraryStub.cs).
#     cmake -DDECLARATIONS=Paletrix.cs -DDOCUMENT=abi.md -DREADME=README.md
#           -DWORK=dir -DSONAME_DIR=dir -P check-docs.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${DECLARATIONS}" declarations)
file(READ "${DOCUMENT}" document)
file(READ "${README}" readme)

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/doc-snippets.cmake")

file(MAKE_DIRECTORY "${WORK}")
snippet(shown "${document}" csharp "public static class Paletrix")
code_of(shown_code "${shown}")
code_of(file_code "${declarations}")
# As lists of lines, C#'s semicolons and brackets put aside.
foreach(code IN ITEMS shown_code file_code)
    string(REGEX REPLACE "\n$" "" lines "${${code}}")
    string(REPLACE ";" "<semicolon>" lines "${lines}")
    string(REPLACE "[" "<open>" lines "${lines}")
    string(REPLACE "]" "<close>" lines "${lines}")
    string(REPLACE "\n" ";" ${code}_lines "${lines}")
endforeach()
set(from 0)
foreach(line IN LISTS shown_code_lines)
    list(SUBLIST file_code_lines ${from} -1 rest)
    list(FIND rest "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${DOCUMENT} shows a line that ${DECLARATIONS} does not hold (or not there): ${line}")
    endif()
    math(EXPR from "${from} + ${at} + 1")
endforeach()
string(REGEX MATCHALL "static extern [A-Za-z]+ [A-Za-z0-9_]+\\(" imports "${file_code}")
if(imports STREQUAL "")
    message(FATAL_ERROR "${DECLARATIONS} declares no entry point")
endif()
foreach(import IN LISTS imports)
    string(FIND "${shown_code}" "${import}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${DOCUMENT} does not show the DllImport of ${import}")
    endif()
endforeach()
file(WRITE "${WORK}/Shown.cs" "${shown}")
run(mcs -warnaserror -target:library "-out:${WORK}/Shown.dll" "${WORK}/Shown.cs")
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
