# The Khronos OpenXR loader (static) and core-validation API layer, cross-built at
# configure time from Debian's source packages (pinned in sources.lock, fetched and
# verified by fetch-sources.sh) inside the build folder, once: a later configure
# reuses the build while the pins and options are unchanged. The verified tarballs
# are kept once per checkout, in .cache/openxr-sdk at its top (ignored by git), so
# that every build folder of it (x86 and x64 alike) takes the one download.
#
# Provides:
#   zarnik_openxr_loader      imported static loader with the generated headers
#                             (openxr/openxr.h, openxr/openxr_platform.h, ...)
#   ZARNIK_OPENXR_LAYER_DIR   folder of the core-validation layer DLL and its manifest
#   ZARNIK_OPENXR_LAYER_MANIFEST
set(zarnik_openxr_root ${CMAKE_BINARY_DIR}/openxr-sdk)
set(zarnik_openxr_downloads ${CMAKE_SOURCE_DIR}/.cache/openxr-sdk)
set(zarnik_openxr_source ${zarnik_openxr_root}/source)
set(zarnik_openxr_build ${zarnik_openxr_root}/build)
set(zarnik_openxr_lock ${CMAKE_CURRENT_LIST_DIR}/sources.lock)

# -static-libgcc/-libstdc++ and a whole winpthread: the layer DLLs then import only
# system DLLs. The layers are MODULE libraries, so the module flags are the ones
# that reach them.
set(zarnik_openxr_link_flags
    "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive -Wl,--enable-stdcall-fixup")
set(zarnik_openxr_options
    -DCMAKE_BUILD_TYPE=Release
    -DDYNAMIC_LOADER=OFF
    -DBUILD_LOADER=ON
    -DBUILD_API_LAYERS=ON
    -DBUILD_TESTS=OFF
    -DBUILD_WITH_SYSTEM_JSONCPP=OFF
    -DBUILD_ALL_EXTENSIONS=OFF
    "-DCMAKE_MODULE_LINKER_FLAGS=${zarnik_openxr_link_flags}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${zarnik_openxr_link_flags}")

file(READ ${zarnik_openxr_lock} zarnik_openxr_pins)
file(READ ${CMAKE_CURRENT_LIST_FILE} zarnik_openxr_recipe)
# Always the project's own toolchain, by an absolute path (the cache may hold the
# path as given on the command line, relative to wherever cmake was started).
# The toolchain of the architecture this folder builds.
if(ZARNIK_ARCH STREQUAL "x64")
    set(zarnik_openxr_toolchain_file ${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw-x86_64.cmake)
else()
    set(zarnik_openxr_toolchain_file ${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw-i686.cmake)
endif()
file(READ ${zarnik_openxr_toolchain_file} zarnik_openxr_toolchain)
string(SHA256 zarnik_openxr_key "${zarnik_openxr_pins}${zarnik_openxr_recipe}${zarnik_openxr_toolchain}")

set(zarnik_openxr_library ${zarnik_openxr_build}/src/loader/libopenxr_loader.a)
set(ZARNIK_OPENXR_LAYER_DIR ${zarnik_openxr_build}/src/api_layers)
set(ZARNIK_OPENXR_LAYER_MANIFEST ${ZARNIK_OPENXR_LAYER_DIR}/XrApiLayer_core_validation.json)
set(zarnik_openxr_stamp ${zarnik_openxr_root}/built.stamp)

set(zarnik_openxr_stamped "")
if(EXISTS ${zarnik_openxr_stamp})
    file(READ ${zarnik_openxr_stamp} zarnik_openxr_stamped)
endif()
if(NOT zarnik_openxr_stamped STREQUAL zarnik_openxr_key OR NOT EXISTS ${zarnik_openxr_library}
   OR NOT EXISTS ${ZARNIK_OPENXR_LAYER_MANIFEST})
    file(REMOVE ${zarnik_openxr_stamp})
    # NOTICE: shown even where the configure output is hidden, since this takes a while.
    message(NOTICE "OpenXR SDK: fetching and verifying the sources")
    execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fetch-sources.sh ${zarnik_openxr_downloads}
                    RESULT_VARIABLE zarnik_openxr_result)
    if(NOT zarnik_openxr_result EQUAL 0)
        message(FATAL_ERROR "OpenXR SDK: the sources could not be fetched and verified (see above)")
    endif()

    # Unpacked fresh every time the build is redone, so that nothing of an older
    # tree survives. The tarballs were verified by the fetch just above, which holds
    # the cache's lock while it checks and downloads; nothing writes them after.
    file(REMOVE_RECURSE ${zarnik_openxr_source} ${zarnik_openxr_build})
    file(MAKE_DIRECTORY ${zarnik_openxr_source})
    file(STRINGS ${zarnik_openxr_lock} zarnik_openxr_lines REGEX "^[a-z]")
    foreach(line ${zarnik_openxr_lines})
        string(REGEX REPLACE " +" ";" fields "${line}")
        list(GET fields 0 package)
        list(GET fields 3 tarball)
        file(MAKE_DIRECTORY ${zarnik_openxr_root}/unpack-${package})
        file(REMOVE_RECURSE ${zarnik_openxr_root}/unpack-${package})
        file(ARCHIVE_EXTRACT INPUT ${zarnik_openxr_downloads}/${tarball}
             DESTINATION ${zarnik_openxr_root}/unpack-${package})
        file(GLOB top LIST_DIRECTORIES true ${zarnik_openxr_root}/unpack-${package}/*)
        list(LENGTH top count)
        if(NOT count EQUAL 1)
            message(FATAL_ERROR "OpenXR SDK: ${tarball} does not hold one top folder")
        endif()
        set(zarnik_openxr_tree_${package} ${top})
    endforeach()
    file(RENAME ${zarnik_openxr_tree_openxr-sdk-source} ${zarnik_openxr_source}/sdk)
    # Debian strips the vendored jsoncpp; the loader compiles it from this folder.
    file(RENAME ${zarnik_openxr_tree_libjsoncpp} ${zarnik_openxr_source}/sdk/src/external/jsoncpp)
    file(REMOVE_RECURSE ${zarnik_openxr_root}/unpack-openxr-sdk-source ${zarnik_openxr_root}/unpack-libjsoncpp)

    find_program(ZARNIK_NINJA ninja)
    if(ZARNIK_NINJA)
        set(zarnik_openxr_generator Ninja)
    else()
        set(zarnik_openxr_generator "Unix Makefiles")
    endif()
    message(STATUS "OpenXR SDK: configuring the cross-build (${zarnik_openxr_build})")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${zarnik_openxr_source}/sdk -B ${zarnik_openxr_build}
                -G ${zarnik_openxr_generator} -DCMAKE_TOOLCHAIN_FILE=${zarnik_openxr_toolchain_file}
                ${zarnik_openxr_options}
        OUTPUT_FILE ${zarnik_openxr_root}/configure.log ERROR_FILE ${zarnik_openxr_root}/configure.log
        RESULT_VARIABLE zarnik_openxr_result)
    if(NOT zarnik_openxr_result EQUAL 0)
        message(FATAL_ERROR "OpenXR SDK: configuring failed; see ${zarnik_openxr_root}/configure.log")
    endif()
    message(NOTICE "OpenXR SDK: building the loader and the core-validation layer (about a minute)")
    execute_process(
        COMMAND ${CMAKE_COMMAND} --build ${zarnik_openxr_build} --parallel 8
                --target openxr_loader XrApiLayer_core_validation
        OUTPUT_FILE ${zarnik_openxr_root}/build.log ERROR_FILE ${zarnik_openxr_root}/build.log
        RESULT_VARIABLE zarnik_openxr_result)
    if(NOT zarnik_openxr_result EQUAL 0 OR NOT EXISTS ${zarnik_openxr_library}
       OR NOT EXISTS ${ZARNIK_OPENXR_LAYER_MANIFEST})
        message(FATAL_ERROR "OpenXR SDK: building failed; see ${zarnik_openxr_root}/build.log")
    endif()
    file(WRITE ${zarnik_openxr_stamp} "${zarnik_openxr_key}")
    message(NOTICE "OpenXR SDK: built")
endif()

add_library(zarnik_openxr_loader STATIC IMPORTED GLOBAL)
set_target_properties(zarnik_openxr_loader PROPERTIES
    IMPORTED_LOCATION ${zarnik_openxr_library}
    INTERFACE_INCLUDE_DIRECTORIES ${zarnik_openxr_build}/include
    # The loader is C++ with its own threads: the static C++ runtime and winpthread
    # keep a consumer free of MinGW runtime DLLs.
    INTERFACE_LINK_LIBRARIES "advapi32;-static-libgcc;-static-libstdc++;-Wl,-Bstatic;-lwinpthread")
