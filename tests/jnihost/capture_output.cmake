# cmake -DOUTPUT=<file> [-DWRAP=<C++ array name>] -DCOMMAND=<program|arg|...> -P capture_output.cmake
# (the -D options go before -P)
# Runs a build-machine program and writes what it prints to OUTPUT, wrapped as a
# C++ string constant when WRAP names one.
# '|' separates the words, since CMake would split a ';' list on the way here.
string(REPLACE "|" ";" COMMAND "${COMMAND}")
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${COMMAND} failed (${rc}): ${err}")
endif()
if(WRAP)
    set(out "const char ${WRAP}[] = R\"captured(${out})captured\";\n")
endif()
file(WRITE ${OUTPUT} "${out}")
