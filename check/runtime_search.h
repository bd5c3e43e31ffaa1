// Why the library found the runtime it found, or none: every place each runtime
// was looked for, in the library's order, and why each was passed over. For the
// vendor's runtime the library's own search runs again with a reporting hook; for
// OpenXR the check reads what the Khronos loader reads (the active runtime's
// registry value, its manifest, the manifest's library) itself.
//
// Run after vrInit has come to an end, or to a box; loading a runtime again in the
// same process only adds a reference to the module the library holds.
#pragma once

namespace check {

// How far vrInit came, which decides what may be asked of a runtime again.
enum class StartUp {
    sessionOpened, // a runtime gave a session (later steps may still have failed)
    noSession,     // no runtime gave one: its box or its exception
    hung,          // a runtime call did not return: nothing may be asked of it
};

// The runtimes ZARNIK_VR_RUNTIME lets vrInit try, as the library reads it.
struct RuntimesTried {
    bool libovr = false;
    bool openxr = false;
};
RuntimesTried runtimesTried();

// "libOVR search N (place): ..." lines, then, when vrInit gave no session and a
// runtime loads that the library no longer holds, the runtime's own answer to
// ovr_Initialize, asked again by the check with the library's parameters.
void reportLibOvrSearch(StartUp startUp);

// "OpenXR ..." lines: XR_RUNTIME_JSON and whether the loader heeds it, the active
// runtime's registry value (HKLM\SOFTWARE\Khronos\OpenXR\1 ActiveRuntime, this
// process's view), the manifest and the library it names; when vrInit gave no
// session, the check's own instance and system, made with the library's code, and
// the result by name of the step that failed.
void reportOpenXrSearch(StartUp startUp);

} // namespace check
