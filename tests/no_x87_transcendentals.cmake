# Fails if the library's code holds an x87 transcendental instruction: its
# atan2, sine and cosine are its own, the same bits on every processor.
execute_process(COMMAND "${OBJDUMP}" -d "${LIBRARY}" OUTPUT_VARIABLE code RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARY} failed: ${status}")
endif()
string(REGEX MATCH "[ \t](fpatan|fptan|fsin|fcos|fsincos|f2xm1|fyl2x|fyl2xp1|fprem|fprem1)[ \t\n]" found "${code}")
if(found)
    message(FATAL_ERROR "${LIBRARY} holds the x87 instruction${found}")
endif()
