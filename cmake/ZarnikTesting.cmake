# GoogleTest, cross-built from Debian's sources, and one CTest test per test
# program, run under Wine on the build tree's private display and prefix.
set(ZARNIK_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZARNIK_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(ZARNIK_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
set(ZARNIK_TESTBED ${CMAKE_BINARY_DIR}/testbed)
# --keep: the tests share one start-up of the test bed; scripts/stop.sh ends it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARNIK_WINE_RUN} --testbed ${ZARNIK_TESTBED} --keep)

# zarnik_add_test(<name> SOURCES <files...> LIBS <targets...> [NO_RUNTIME] [OPENXR] [TIMEOUT <seconds>]
#                 [TESTBED <name>] [SILENCE <seconds>] [LABELS <labels...>])
# The simulated headset is reached as a developer reaches a development runtime:
# LIBOVR_DLL_DIR names its folder. NO_RUNTIME runs the program without it, so that
# no runtime can be found. TESTBED gives the program a display and Wine prefix of
# its own, for a test that changes the prefix's registry or system folder.
# A program that writes no line for SILENCE seconds (default 30) is taken to hang:
# it is stopped and the failure shows its last output and its threads. LABELS are
# CTest's: `soak` marks the long runs that `ctest -LE soak` leaves out.
# OPENXR runs the program in the OpenXR test bed, whose prefix has the simulated
# OpenXR runtime registered as its active runtime, with the core-validation layer
# enabled and writing to build/openxr-validation/<name>.txt (the test support code
# fails a test on any finding). Every other test bed has no OpenXR runtime.
function(zarnik_add_test name)
    cmake_parse_arguments(T "NO_RUNTIME;OPENXR" "TIMEOUT;TESTBED;SILENCE" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(NOT T_SILENCE)
        set(T_SILENCE 30)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE zarnik_test_main ${T_LIBS})
    set(testbed ${ZARNIK_TESTBED})
    if(T_TESTBED)
        set(testbed ${CMAKE_BINARY_DIR}/testbed-${T_TESTBED})
    endif()
    if(T_OPENXR)
        set(testbed ${ZARNIK_OPENXR_TESTBED})
    endif()
    add_test(NAME ${name}
             COMMAND ${ZARNIK_WINE_RUN} --testbed ${testbed} --keep --timeout ${T_TIMEOUT}
                     --silence ${T_SILENCE} $<TARGET_FILE:${name}>)
    math(EXPR ctest_timeout "${T_TIMEOUT} + 60")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ctest_timeout})
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_NO_RUNTIME)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "LIBOVR_DLL_DIR=unset:")
    else()
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT_MODIFICATION "LIBOVR_DLL_DIR=set:${ZARNIK_RUNTIME_DIR_WINDOWS}")
        add_dependencies(${name} zarnik_simhmd)
    endif()
    if(T_OPENXR)
        string(REPLACE "/" "\\" validation_file "Z:${ZARNIK_OPENXR_VALIDATION_DIR}/${name}.txt")
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            "XR_ENABLE_API_LAYERS=set:XR_APILAYER_LUNARG_core_validation"
            "XR_CORE_VALIDATION_EXPORT_TYPE=set:text"
            "XR_CORE_VALIDATION_FILE_NAME=set:${validation_file}")
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED openxr_testbed)
        add_dependencies(${name} zarnik_simxr)
    endif()
endfunction()

# The OpenXR test bed: the simulated runtime and the validation layer registered
# in its prefix, as a step of its own before the tests that use it.
set(ZARNIK_OPENXR_TESTBED ${CMAKE_BINARY_DIR}/testbed-openxr)
set(ZARNIK_OPENXR_VALIDATION_DIR ${CMAKE_BINARY_DIR}/openxr-validation)
file(MAKE_DIRECTORY ${ZARNIK_OPENXR_VALIDATION_DIR})
add_test(NAME openxr_testbed_register
         COMMAND bash ${CMAKE_SOURCE_DIR}/simxr/register.sh ${ZARNIK_OPENXR_TESTBED} ${ZARNIK_SIMXR_MANIFEST}
                 ${ZARNIK_OPENXR_LAYER_MANIFEST})
set_tests_properties(openxr_testbed_register PROPERTIES FIXTURES_SETUP openxr_testbed TIMEOUT 300)
