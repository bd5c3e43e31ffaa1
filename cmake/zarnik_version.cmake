# The release version: project()'s number and the commit the build comes from,
# asked of git at configure time (and again whenever HEAD moves):
#   0.1.0-g1a2b3c4d        a clean checkout of commit 1a2b3c4d...
#   0.1.0-g1a2b3c4d-dirty  the same with changes to tracked files
#   0.1.0                  a tree without git (the commit is then "unknown")
# Target zarnik_version gives zarnik_version.h (ZARNIK_VERSION, ZARNIK_COMMIT, the
# number's parts and ZARNIK_VERSION_BUILD, the commit count that the version
# resource's numeric version ends in); version.txt holds the version for
# scripts/package.sh.
set(ZARNIK_VERSION "${PROJECT_VERSION}")
set(ZARNIK_COMMIT "unknown")
# The fourth number of the numeric file version: the commit count, so that it grows
# with every commit (a version resource's number holds at most 65535).
set(ZARNIK_VERSION_BUILD 0)
set(ZARNIK_COMPANY "The ZarnikVR developers")
string(TIMESTAMP ZARNIK_COPYRIGHT_YEAR "%Y" UTC)

find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --verify HEAD
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE git_status
                    OUTPUT_VARIABLE git_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_status EQUAL 0 AND git_commit MATCHES "^[0-9a-f]+$")
        set(ZARNIK_COMMIT "${git_commit}")
        string(SUBSTRING "${git_commit}" 0 8 git_short)
        set(ZARNIK_VERSION "${PROJECT_VERSION}-g${git_short}")
        execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE git_changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE git_count_status
                        OUTPUT_VARIABLE git_count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(git_count_status EQUAL 0 AND git_count MATCHES "^[0-9]+$")
            set(ZARNIK_VERSION_BUILD ${git_count})
            if(ZARNIK_VERSION_BUILD GREATER 65535)
                set(ZARNIK_VERSION_BUILD 65535)
            endif()
        endif()
        # The year of the commit, not of the build, so that a rebuild is the same file.
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cd --date=format:%Y
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE git_year_status
                        OUTPUT_VARIABLE git_year OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(git_year_status EQUAL 0 AND git_year MATCHES "^[0-9][0-9][0-9][0-9]$")
            set(ZARNIK_COPYRIGHT_YEAR ${git_year})
        endif()
        if(NOT git_changes STREQUAL "")
            string(APPEND ZARNIK_VERSION "-dirty")
        endif()
        # A commit or checkout moves HEAD or the branch it names, and writes HEAD's
        # reflog (the one file that changes while the branch's ref is still packed):
        # configure again.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path HEAD --git-path logs/HEAD --git-path packed-refs
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE git_watch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE git_branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(git_branch)
            execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${git_branch}
                            WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                            OUTPUT_VARIABLE git_ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            string(APPEND git_watch "\n${git_ref}")
        endif()
        string(REPLACE "\n" ";" git_watch "${git_watch}")
        foreach(file ${git_watch})
            get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
            if(EXISTS "${file}")
                set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
            endif()
        endforeach()
    endif()
endif()
message(STATUS "ZarnikVR version ${ZARNIK_VERSION}")

set(ZARNIK_VERSION_DIR ${CMAKE_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zarnik_version.h.in ${ZARNIK_VERSION_DIR}/zarnik_version.h @ONLY)
file(WRITE ${ZARNIK_VERSION_DIR}/version.txt.tmp "${ZARNIK_VERSION}\n")
configure_file(${ZARNIK_VERSION_DIR}/version.txt.tmp ${ZARNIK_VERSION_DIR}/version.txt COPYONLY)
add_library(zarnik_version INTERFACE)
target_include_directories(zarnik_version INTERFACE ${ZARNIK_VERSION_DIR})
