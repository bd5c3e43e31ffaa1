// Where the HMD runtime came from. The library loads the runtime into this very
// process during vrInit (and unloads it in vrDestroy), so while it is loaded the
// program can ask the module list for its file and the runtime for its version.
#pragma once

#include <string>

#include "check/runtime_search.h"

namespace check {

struct RuntimeOrigin {
    bool loaded = false;
    std::wstring path;   // full path of the loaded runtime library
    std::string version; // ovr_GetVersionString's answer; "" when it has none
};

RuntimeOrigin loadedRuntime();

// Writes the backend, "runtime path:" and "runtime version:" (or, for OpenXR, its
// name, version and manifest), then every place each runtime tried was looked for
// (runtime_search.h); the first time only.
void reportRuntimeOrigin(StartUp startUp);

// ProductVersion from a file's version resource; "" when it has none.
std::string productVersionOf(const std::wstring& path);

} // namespace check
