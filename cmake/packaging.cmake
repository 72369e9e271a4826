# Release archives: a ZIP for each Windows target, a TGZ for Linux, each
# holding what `cmake --install --strip` lays out: the library, the header,
# the CMake (and pkg-config) package, the bindings, and a README of the
# installed tree with the licence, the ABI contract and the conversions'
# rules. The README and the licence are also at the archive's top.
if(WIN32)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
        set(_system win32)
        set(PALETRIX_ARCHIVE_TITLE "32-bit x86 Windows")
    else()
        set(_system win64)
        set(PALETRIX_ARCHIVE_TITLE "64-bit x86 Windows")
    endif()
    set(PALETRIX_ARCHIVE_LIBRARY_DIR "${CMAKE_INSTALL_BINDIR}")
    set(PALETRIX_ARCHIVE_LIBRARY_FILE "${CMAKE_INSTALL_BINDIR}/paletrix.dll")
    set(PALETRIX_ARCHIVE_LIBRARY_ROWS
"| `${CMAKE_INSTALL_BINDIR}/paletrix.dll` | the DLL (${PALETRIX_ARCHIVE_TITLE}); a host of the other bitness needs the other archive's |
| `${CMAKE_INSTALL_LIBDIR}/libpaletrix.dll.a`, `${CMAKE_INSTALL_LIBDIR}/paletrix.def` | the import library and the export table, for hosts that link at build time |
| `${CMAKE_INSTALL_BINDIR}/paletrix_batch.dll`, `${CMAKE_INSTALL_LIBDIR}/libpaletrix_batch.dll.a`, `${CMAKE_INSTALL_LIBDIR}/paletrix_batch.def` | the batch library (arrays and images, `include/paletrix_batch.h`), which needs no other DLL, with its import library and export table |
")
    set(PALETRIX_ARCHIVE_LOADING ", which a program finds beside itself: copy it there")
    set(PALETRIX_ARCHIVE_FPC_OPTION "")
    set(PALETRIX_ARCHIVE_TOOLCHAIN ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
    set(PALETRIX_ARCHIVE_PKG_CONFIG "")
else()
    set(_system linux-${CMAKE_SYSTEM_PROCESSOR})
    set(PALETRIX_ARCHIVE_TITLE "Linux ${CMAKE_SYSTEM_PROCESSOR}")
    set(PALETRIX_ARCHIVE_LIBRARY_DIR "${CMAKE_INSTALL_LIBDIR}")
    set(PALETRIX_ARCHIVE_LIBRARY_FILE "${CMAKE_INSTALL_LIBDIR}/libpaletrix.so.0")
    set(PALETRIX_ARCHIVE_LIBRARY_ROWS
"| `${CMAKE_INSTALL_LIBDIR}/libpaletrix.so.${PROJECT_VERSION}` | the library, with the links `libpaletrix.so.0` (its soname) and `libpaletrix.so` |
| `${CMAKE_INSTALL_LIBDIR}/pkgconfig/paletrix.pc` | for `pkg-config --cflags --libs paletrix` |
| `${CMAKE_INSTALL_LIBDIR}/libpaletrix_batch.so.${PROJECT_VERSION}`, `${CMAKE_INSTALL_LIBDIR}/pkgconfig/paletrix_batch.pc` | the batch library (arrays and images, `include/paletrix_batch.h`), which needs no other, with its links and its pkg-config file |
")
    set(PALETRIX_ARCHIVE_LOADING " (Mono and .NET look for `libpaletrix.so`), found with `LD_LIBRARY_PATH=${CMAKE_INSTALL_LIBDIR}`")
    set(PALETRIX_ARCHIVE_FPC_OPTION " -Fl${CMAKE_INSTALL_LIBDIR}")
    set(PALETRIX_ARCHIVE_TOOLCHAIN "")
    if(CMAKE_CROSSCOMPILING)
        set(PALETRIX_ARCHIVE_TOOLCHAIN ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
    endif()
    # The library is not where the loader looks: the host carries its folder.
    set(PALETRIX_ARCHIVE_PKG_CONFIG "
or with pkg-config, the host carrying the library's folder as its run path:

```sh
export PKG_CONFIG_PATH=<this folder>/${CMAKE_INSTALL_LIBDIR}/pkgconfig
cc my_host.c $(pkg-config --cflags --libs paletrix) -Wl,-rpath,<this folder>/${CMAKE_INSTALL_LIBDIR} -o my_host
./my_host
```
")
endif()
# Cross-built as this archive was, with the toolchain file it carries (the
# mingw-w64 ones with the part they share and the Wine runner they name).
if(PALETRIX_ARCHIVE_TOOLCHAIN)
    set(_toolchain_dir "${CMAKE_INSTALL_DATADIR}/paletrix/toolchain")
    install(FILES "${PROJECT_SOURCE_DIR}/cmake/${PALETRIX_ARCHIVE_TOOLCHAIN}.cmake" DESTINATION "${_toolchain_dir}")
    if(WIN32)
        install(FILES "${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake" DESTINATION "${_toolchain_dir}")
        install(PROGRAMS "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh" DESTINATION "${_toolchain_dir}")
    endif()
    set(PALETRIX_ARCHIVE_CMAKE_NOTE ", cross-built with the toolchain
file this archive carries (on a ${PALETRIX_ARCHIVE_TITLE} machine itself,
without it)")
    set(PALETRIX_ARCHIVE_CMAKE_OPTIONS " \\\n    -DCMAKE_TOOLCHAIN_FILE=<this folder>/${_toolchain_dir}/${PALETRIX_ARCHIVE_TOOLCHAIN}.cmake")
    set(PALETRIX_ARCHIVE_TOOLCHAIN_ROW "| `${_toolchain_dir}/${PALETRIX_ARCHIVE_TOOLCHAIN}.cmake` | the CMake toolchain file this archive was cross-built with, for hosts cross-built against it |\n")
else()
    set(PALETRIX_ARCHIVE_TOOLCHAIN_ROW "")
    set(PALETRIX_ARCHIVE_CMAKE_NOTE "")
    set(PALETRIX_ARCHIVE_CMAKE_OPTIONS "")
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/archive-README.md.in"
               "${CMAKE_CURRENT_BINARY_DIR}/archive-top/README.md" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/LICENSE" "${CMAKE_CURRENT_BINARY_DIR}/archive-top/LICENSE" COPYONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/archive-top/README.md" "${PROJECT_SOURCE_DIR}/LICENSE"
              "${PROJECT_SOURCE_DIR}/docs/abi.md" "${PROJECT_SOURCE_DIR}/docs/models.md"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/paletrix")

# The bindings, without their tests.
set(_bindings "${CMAKE_INSTALL_DATADIR}/paletrix/bindings")
set(_python "${PROJECT_SOURCE_DIR}/bindings/python")
set(_python_modules "${_python}/paletrix/__init__.py" "${_python}/paletrix/_location.py"
                    "${_python}/paletrix/_arrays.py" "${_python}/paletrix/dask.py")
install(FILES "${_python}/pyproject.toml" "${_python}/README.md" DESTINATION "${_bindings}/python")
install(FILES "${_python}/backend/paletrix_backend.py" DESTINATION "${_bindings}/python/backend")
install(FILES ${_python_modules} DESTINATION "${_bindings}/python/paletrix")

# The Python wheel with the library and the batch library inside, stripped as the archive's: in
# build/<tree>/wheel, and share/paletrix/wheel when installed. Built by the
# package's own backend, for the library's platform (any Python 3 there).
find_package(Python3 3.8 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    set(_wheel_dir "${CMAKE_BINARY_DIR}/wheel")
    set(_wheel_library "${CMAKE_CURRENT_BINARY_DIR}/wheel-library/paletrix")
    set(_wheel_batch_library "${CMAKE_CURRENT_BINARY_DIR}/wheel-library/paletrix_batch")
    set(_wheel_stamp "${CMAKE_CURRENT_BINARY_DIR}/wheel-library/built")
    if(WIN32)
        set(_library_file "$<TARGET_FILE:paletrix>")
        set(_batch_library_file "$<TARGET_FILE:paletrix_batch>")
    else()
        set(_library_file "$<TARGET_SONAME_FILE:paletrix>")
        set(_batch_library_file "$<TARGET_SONAME_FILE:paletrix_batch>")
    endif()
    set(_strip_library "")
    if(CMAKE_STRIP)
        set(_strip_library COMMAND "${CMAKE_STRIP}" "${_wheel_library}" "${_wheel_batch_library}")
    endif()
    add_custom_command(OUTPUT "${_wheel_stamp}"
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${_wheel_dir}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${_library_file}" "${_wheel_library}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${_batch_library_file}" "${_wheel_batch_library}"
        ${_strip_library}
        COMMAND "${CMAKE_COMMAND}" -E env "PALETRIX_LIBRARY=${_wheel_library}"
                "PALETRIX_BATCH_LIBRARY=${_wheel_batch_library}"
                "${Python3_EXECUTABLE}" "${_python}/backend/paletrix_backend.py" wheel "${_wheel_dir}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${_wheel_stamp}"
        DEPENDS paletrix paletrix_batch "${_python}/backend/paletrix_backend.py" ${_python_modules}
                "${_python}/README.md"
        COMMENT "The Python wheel, in ${_wheel_dir}"
        VERBATIM)
    add_custom_target(paletrix_wheel ALL DEPENDS "${_wheel_stamp}")
    install(DIRECTORY "${_wheel_dir}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/paletrix/wheel")
else()
    message(STATUS "No Python 3.8 or later: the release archive carries no wheel")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/bindings/dotnet/Paletrix.cs" DESTINATION "${_bindings}/dotnet")
install(FILES "${PROJECT_SOURCE_DIR}/bindings/pascal/paletrix.pas" DESTINATION "${_bindings}/pascal")
install(PROGRAMS "${PROJECT_SOURCE_DIR}/bindings/pascal/build-win32-fpc.sh" DESTINATION "${_bindings}/pascal")

set(CPACK_PACKAGE_NAME paletrix)
set(CPACK_PACKAGE_VENDOR "The paletrix developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_SYSTEM_NAME ${_system})
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ)
endif()
# What ships carries no debug information (the DLLs' would be that of the
# static C++ runtime's pieces).
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALLED_DIRECTORIES "${CMAKE_CURRENT_BINARY_DIR}/archive-top;.")
include(CPack)
