# Runs GENERATOR (with ARGUMENT, if given) and fails unless its output is
# the file COMMITTED.
execute_process(COMMAND "${GENERATOR}" ${ARGUMENT} OUTPUT_VARIABLE generated RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
file(READ "${COMMITTED}" committed)
if(NOT generated STREQUAL committed)
    message(FATAL_ERROR "${COMMITTED} is not what ${GENERATOR} prints: regenerate it")
endif()
