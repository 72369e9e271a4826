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

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/doc-snippets.cmake")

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
