// Where the HMD runtime came from, and why the library found the runtime it found,
// or none. The library loads the runtime into this very process during vrInit, so
// the check can ask the runtime's module, and each runtime's own code, linked into
// the check, can look again where the library looked (VrRuntime::reportInUse and
// reportSearch): the check itself knows no runtime by name.
#pragma once

#include <string>

namespace check {

// How far vrInit came, which decides what may be asked of a runtime again.
enum class StartUp {
    sessionOpened, // a runtime gave a session (later steps may still have failed)
    noSession,     // no runtime gave one: its box or its exception
    hung,          // a runtime call did not return: nothing may be asked of it
};

// Writes the backend the library chose and what its runtime says of itself, then,
// unless a call hung, every place each runtime vrInit tried was looked for; the
// first time only.
void reportRuntimeOrigin(StartUp startUp);

// ProductVersion from a file's version resource; "" when it has none.
std::string productVersionOf(const std::wstring& path);

} // namespace check
