// Where the HMD runtime came from. The library loads the runtime into this very
// process during vrInit (and unloads it in vrDestroy), so while it is loaded the
// program can ask the module list for its file and the runtime for its version.
#pragma once

#include <string>

namespace check {

struct RuntimeOrigin {
    bool loaded = false;
    std::wstring path;   // full path of the loaded runtime library
    std::string version; // ovr_GetVersionString's answer; "" when it has none
};

RuntimeOrigin loadedRuntime();

// Writes "runtime path:" and "runtime version:" to the report, the first time only.
void reportRuntimeOrigin();

// ProductVersion from a file's version resource; "" when it has none.
std::string productVersionOf(const std::wstring& path);

} // namespace check
