# The groups of tests that need more than CMake and a compiler, each with an
# option PALETRIX_TEST_<GROUP>: AUTO (the default) runs the group where what
# it needs is found and says at configure time what it skips; ON makes a
# missing tool a configure error (./test.sh asks for every group); OFF
# leaves the group out.
set(PALETRIX_TEST_GROUPS GTEST MPFR PYTHON DOTNET PASCAL LUAJIT)
set(_group_help_GTEST "the GoogleTest suites (googletest)")
set(_group_help_MPFR "the oracle against MPFR and the generated tables' checks (libmpfr-dev)")
set(_group_help_PYTHON "the Python bindings' tests (python3 python3-cffi python3-numpy python3-dask python3-scipy python3-distributed python3-zarr python3-pil python3-pip python3-venv)")
set(_group_help_DOTNET "the .NET binding's tests under Mono (mono-mcs mono-runtime)")
set(_group_help_PASCAL "the Pascal binding's tests (fp-compiler; fpc-source for the win32 cross compiler)")
set(_group_help_LUAJIT "the LuaJIT binding's tests (luajit)")
foreach(_group IN LISTS PALETRIX_TEST_GROUPS)
    set(PALETRIX_TEST_${_group} AUTO CACHE STRING "AUTO, ON or OFF: ${_group_help_${_group}}")
    set_property(CACHE PALETRIX_TEST_${_group} PROPERTY STRINGS AUTO ON OFF)
    if(NOT PALETRIX_TEST_${_group} MATCHES "^(AUTO|ON|OFF)$")
        message(FATAL_ERROR "PALETRIX_TEST_${_group} is AUTO, ON or OFF, not '${PALETRIX_TEST_${_group}}'")
    endif()
endforeach()

# paletrix_test_group(GROUP FOUND [WHAT...]): sets PALETRIX_RUN_<GROUP> in the
# caller, true if the group is not OFF and the condition variable FOUND is
# true; WHAT says what is missing otherwise.
function(paletrix_test_group group found)
    set(_runs FALSE)
    if(PALETRIX_TEST_${group} STREQUAL "OFF")
        message(STATUS "Tests skipped (PALETRIX_TEST_${group}=OFF): ${_group_help_${group}}")
    elseif(${found})
        set(_runs TRUE)
    elseif(PALETRIX_TEST_${group} STREQUAL "ON")
        message(FATAL_ERROR "PALETRIX_TEST_${group}=ON, but ${ARGN} missing: ${_group_help_${group}}")
    else()
        message(STATUS "Tests skipped, ${ARGN} missing (PALETRIX_TEST_${group}=ON makes that an error): "
                       "${_group_help_${group}}")
    endif()
    set(PALETRIX_RUN_${group} ${_runs} PARENT_SCOPE)
endfunction()
