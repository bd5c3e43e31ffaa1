# Layers point one way: bridge uses the capture, gl and platform; the capture uses gl
# and platform (the runtime seam's records); gl uses platform; platform only the
# operating system. Each layer target's include directories admit only the
# layers below it; this check also refuses what include paths cannot stop: a
# relative path out of the folder, or a name that only another folder's file has.
# Each runtime's folder under platform/ (every folder there but jni/: platform/libovr,
# platform/openxr) lies below the runtime seam and is a layer of its own, which uses
# the seam and nothing of another runtime's folder; nothing else reaches into it,
# not the seam's own files either, so that nothing above the seam knows which
# runtime runs. The programs are rooms of their own in the same way: each uses the
# host kit and what lies below the runtime seam's folders, never another program's
# folder; the host kit uses no program.
#
#   cmake -DSOURCE_DIR=<top of the sources> [-DSTAMP=<file to touch>] -P check_layers.cmake
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "check_layers.cmake: give -DSOURCE_DIR")
endif()

file(GLOB platform_children LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/platform/*)
set(runtime_folders "")
foreach(child ${platform_children})
    if(IS_DIRECTORY ${SOURCE_DIR}/${child} AND NOT child STREQUAL "platform/jni")
        list(APPEND runtime_folders ${child})
    endif()
endforeach()
set(allowed_platform platform)
foreach(runtime_folder ${runtime_folders})
    set(allowed_${runtime_folder} ${runtime_folder} platform)
endforeach()
set(allowed_gl gl platform)
set(allowed_capture capture gl platform)
set(allowed_bridge bridge capture gl platform)
set(allowed_hostkit hostkit jnihost)
set(programs demo check benchmark)
foreach(program ${programs})
    set(allowed_${program} ${program} hostkit jnihost simhmd instrumentation bridge capture gl platform)
endforeach()
# Every folder whose headers a layer might reach for.
set(project_folders bridge capture gl platform ${runtime_folders} simhmd jnihost hostkit demo check benchmark instrumentation tests fuzz)

set(violations "")
foreach(layer platform ${runtime_folders} gl capture bridge hostkit ${programs})
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.hpp
         ${SOURCE_DIR}/${layer}/*.c ${SOURCE_DIR}/${layer}/*.cpp)
    # platform's own files are the seam's; each runtime folder is checked as its own layer.
    if(layer STREQUAL "platform")
        foreach(runtime_folder ${runtime_folders})
            list(FILTER sources EXCLUDE REGEX "^${runtime_folder}/")
        endforeach()
    endif()
    foreach(source ${sources})
        file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line ${lines})
            if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
                continue()
            endif()
            set(name ${CMAKE_MATCH_1})
            if(name MATCHES "(^|/)\\.\\.(/|$)")
                string(APPEND violations "\n  ${source}: #include \"${name}\" leaves its folder")
                continue()
            endif()
            # The folders that hold a file of this name, directly or by a path from the top.
            set(owners "")
            foreach(folder ${project_folders})
                if(EXISTS ${SOURCE_DIR}/${folder}/${name})
                    list(APPEND owners ${folder})
                endif()
            endforeach()
            if(name MATCHES "^([^/]+)/" AND EXISTS ${SOURCE_DIR}/${name})
                list(FIND project_folders ${CMAKE_MATCH_1} index)
                if(NOT index EQUAL -1)
                    list(APPEND owners ${CMAKE_MATCH_1})
                endif()
            endif()
            # A runtime folder's file is that folder's, whether reached by a path from
            # the top or from platform/.
            foreach(runtime_folder ${runtime_folders})
                get_filename_component(runtime_name ${runtime_folder} NAME)
                if(name MATCHES "^(platform/)?${runtime_name}/")
                    list(TRANSFORM owners REPLACE "^platform$" "${runtime_folder}")
                endif()
            endforeach()
            list(REMOVE_DUPLICATES owners)
            if(NOT owners)
                continue() # the system's, the compiler's or the JDK's
            endif()
            set(admitted FALSE)
            foreach(owner ${owners})
                list(FIND allowed_${layer} ${owner} index)
                if(NOT index EQUAL -1)
                    set(admitted TRUE)
                endif()
            endforeach()
            if(NOT admitted)
                list(JOIN owners ", " owner_text)
                list(JOIN allowed_${layer} ", " allowed_text)
                string(APPEND violations
                       "\n  ${source}: #include \"${name}\" is in ${owner_text}; ${layer} may use only ${allowed_text}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "a folder includes from one it may not use:${violations}")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
