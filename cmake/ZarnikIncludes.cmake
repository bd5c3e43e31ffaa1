# Every project header is included by its path from the top of the sources,
# `#include "gl/gl_window.h"`, so a reader sees at once which folder it comes from.
# A target does not get the top of the sources as an include folder, which would
# show it every folder: each folder is exposed on its own, through an include root
# in the build tree that holds that one folder (a link to it), by the targets that
# own it. A target thus sees a folder only when it owns it or depends on its owner.
#
#   zarnik_folder_includes(<target> <INTERFACE|PUBLIC|PRIVATE> <folder>...)
#       <folder> is a path from the top of the sources: gl, platform/libovr, tests/support.
function(zarnik_folder_includes target visibility)
    foreach(folder ${ARGN})
        if(IS_ABSOLUTE ${folder} OR folder MATCHES "(^|/)\\.\\.(/|$)")
            message(FATAL_ERROR "zarnik_folder_includes: ${folder} is not a folder of the sources")
        endif()
        set(root ${CMAKE_BINARY_DIR}/include-roots/${folder})
        if(NOT EXISTS ${root}/${folder})
            get_filename_component(parent ${root}/${folder} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
        endif()
        target_include_directories(${target} ${visibility} ${root})
    endforeach()
endfunction()

# Every compiled target sees its own folder, whoever else it shows it to: called once,
# after every folder is added, for the folders below <dir>.
function(zarnik_own_folder_includes dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    if(folder MATCHES "^\\.\\.")
        return() # a folder outside the sources (GoogleTest's) includes as it always has
    endif()
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(folder AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            zarnik_folder_includes(${target} PRIVATE ${folder})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        zarnik_own_folder_includes(${subdir})
    endforeach()
endfunction()
