# GoogleTest, cross-built from Debian's sources, and one CTest test per test
# program, run under Wine on the build tree's private display and prefix.
set(ZARNIK_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZARNIK_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(ZARNIK_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
set(ZARNIK_TESTBED ${CMAKE_BINARY_DIR}/testbed)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARNIK_WINE_RUN} --testbed ${ZARNIK_TESTBED})

# zarnik_add_test(<name> SOURCES <files...> LIBS <targets...> [NO_RUNTIME] [TIMEOUT <seconds>]
#                 [SILENCE <seconds>])
# NO_RUNTIME puts the program where no runtime library can be found beside it.
# A program that writes no line for SILENCE seconds (default 30) is taken to hang:
# it is stopped and the failure shows its last output and its threads.
function(zarnik_add_test name)
    cmake_parse_arguments(T "NO_RUNTIME" "TIMEOUT;SILENCE" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(NOT T_SILENCE)
        set(T_SILENCE 30)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE zarnik_test_main ${T_LIBS})
    if(T_NO_RUNTIME)
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/noruntime)
    endif()
    add_test(NAME ${name}
             COMMAND ${ZARNIK_WINE_RUN} --testbed ${ZARNIK_TESTBED} --timeout ${T_TIMEOUT}
                     --silence ${T_SILENCE} $<TARGET_FILE:${name}>)
    math(EXPR ctest_timeout "${T_TIMEOUT} + 60")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ctest_timeout})
endfunction()
