# Fails unless the README's line to copy for the hosts' packages (its sh
# block with "apt-get install") names the packages that
# install_binding_packages in scripts/common.sh installs, no more, no fewer.
#     cmake -DREADME=README.md -DSCRIPTS=scripts/common.sh -P check-readme-packages.cmake
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/doc-snippets.cmake")

file(READ "${README}" readme)
snippet(line "${readme}" sh "apt-get install")
string(REGEX REPLACE "^.*apt-get install([^\n]*)\n.*$" "\\1" shown "${line}")
file(READ "${SCRIPTS}" scripts)
if(NOT scripts MATCHES "\ninstall_binding_packages\\(\\) {\n    install_packages([^}]*)\n}")
    message(FATAL_ERROR "${SCRIPTS} has no install_binding_packages")
endif()
set(installed "${CMAKE_MATCH_1}")
foreach(list IN ITEMS shown installed)
    string(REGEX REPLACE "[ \\\\\n]+" ";" ${list} "${${list}}")
    list(REMOVE_ITEM ${list} "")
    set(${list}_sorted ${${list}})
    list(SORT ${list}_sorted)
endforeach()
if(NOT shown_sorted STREQUAL installed_sorted)
    list(JOIN installed " " line)
    message(FATAL_ERROR "the README's packages for the hosts are not those install_binding_packages installs:\n"
                        "  sudo apt-get install ${line}")
endif()
