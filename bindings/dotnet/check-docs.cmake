# Fails unless the document holds the declarations word for word.
#     cmake -DDECLARATIONS=Paletrix.cs -DDOCUMENT=abi.md -P check-docs.cmake
file(READ "${DECLARATIONS}" declarations)
file(READ "${DOCUMENT}" document)
string(FIND "${document}" "```csharp\n${declarations}```\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${DOCUMENT} does not show ${DECLARATIONS} as it is")
endif()
