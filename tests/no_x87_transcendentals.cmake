# Fails if the library's code holds an x87 transcendental instruction: its
# atan2, sine and cosine are its own, the same bits on every processor.
# With -DARITHMETIC=ON, also an x87 add, subtract, multiply or divide: the
# single-colour DLL's ClrRgbToYIQ is the one code that adds on the x87, and
# the batch library does not carry it. A mnemonic follows a tab; an
# address in an operand (a jump to fadd) follows spaces.
execute_process(COMMAND "${OBJDUMP}" -d "${LIBRARY}" OUTPUT_VARIABLE code RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARY} failed: ${status}")
endif()
string(REGEX MATCH "\t(fpatan|fptan|fsin|fcos|fsincos|f2xm1|fyl2x|fyl2xp1|fprem|fprem1)[ \t\n]" found "${code}")
if(found)
    message(FATAL_ERROR "${LIBRARY} holds the x87 instruction${found}")
endif()
if(ARITHMETIC)
    string(REGEX MATCH "\tfi?(add|sub|mul|div)r?[lspq]?[ \t\n]" found "${code}")
    if(found)
        message(FATAL_ERROR "${LIBRARY} holds the x87 arithmetic instruction${found}")
    endif()
endif()
