# For the tests that run what the documents show.

# snippet(OUT TEXT LANGUAGE KEY): the first fenced LANGUAGE block of TEXT that
# holds KEY.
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

# run(COMMAND...): runs a command, failing with its output if it fails;
# its output in `output`.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()
