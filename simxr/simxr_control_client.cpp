// The control library: each simxr_* function of simxr_control.h, forwarded to the
// runtime's function of that name, which its xrGetInstanceProcAddr gives out. The
// DLL is loaded from its build folder (or the file SIMXR_DLL names: a copy, such as
// the developer kit's), the same file the registered manifest names, so the
// loader's later load of it reaches this same module instance.
#include <windows.h>

#include <openxr/openxr_loader_negotiation.h>

#include <stdio.h>
#include <stdlib.h>

#include "simxr/simxr_control.h"

namespace {

// Holds one function pointer for each name in SIMXR_CONTROL_ENTRIES, typed from the header's own
// declaration, so a signature changed there changes here too. A default-made table has no library,
// is not complete and holds only null pointers, and load() returns it in that state when the DLL
// cannot be loaded.
struct ControlTable {
    HMODULE library = nullptr;
    // True only when negotiation succeeded and no entry came back null. A single missing entry
    // makes it false, though the entries that were found can still be called.
    bool complete = false;
// The leading :: picks the global function; the member being declared bears the same name.
#define DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
    SIMXR_CONTROL_ENTRIES(DECLARE_ENTRY)
#undef DECLARE_ENTRY
};

// Reports no failure itself: each early return hands back the table as far as it got, with
// complete still false. The library is not freed on any path, because the resolved pointers lead
// into it.
ControlTable load()
{
    ControlTable table;
    wchar_t copy[MAX_PATH] = {};
    // The call returns 0 for an unset variable, and the size needed, terminator included, when the
    // buffer is too small. A 300-character path thus gives 301, which is not below MAX_PATH (260),
    // and the built-in path is used in place of a half-filled buffer.
    const DWORD length = GetEnvironmentVariableW(L"SIMXR_DLL", copy, MAX_PATH);
    table.library = LoadLibraryW(length > 0 && length < MAX_PATH ? copy : ZARNIK_SIMXR_DLL);
    if (!table.library)
        return table;
    // The step through void* avoids compiler warnings about casting between unrelated function
    // types.
    auto negotiate = reinterpret_cast<PFN_xrNegotiateLoaderRuntimeInterface>(
        reinterpret_cast<void*>(GetProcAddress(table.library, "xrNegotiateLoaderRuntimeInterface")));
    if (!negotiate)
        return table;
    // Offers interface versions 1 up to the header's current one, and API versions from 1.0.0 to
    // 1.1023.4095, so that a runtime of any ordinary 1.x version can accept.
    XrNegotiateLoaderInfo info{
        XR_LOADER_INTERFACE_STRUCT_LOADER_INFO, XR_LOADER_INFO_STRUCT_VERSION, sizeof(XrNegotiateLoaderInfo),   1,
        XR_CURRENT_LOADER_RUNTIME_VERSION,      XR_MAKE_VERSION(1, 0, 0),      XR_MAKE_VERSION(1, 0x3ff, 0xfff)};
    // Zeroed first, so that a runtime which leaves getInstanceProcAddr unset is caught by the null
    // test after negotiation.
    XrNegotiateRuntimeRequest request{};
    request.structType = XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST;
    request.structVersion = XR_RUNTIME_INFO_STRUCT_VERSION;
    request.structSize = sizeof request;
    if (negotiate(&info, &request) != XR_SUCCESS || !request.getInstanceProcAddr)
        return table;
    // Must precede the expansion below: each entry ands its own result into this flag, so one null
    // pointer turns it false for good.
    table.complete = true;
// The lookup's result code is not examined. Since f starts as null, a lookup that fails without
// writing it leaves the entry null, and that is what entry() tests later. The handle is null
// because no instance exists at this point.
#define RESOLVE_ENTRY(name) \
    { \
        PFN_xrVoidFunction f = nullptr; \
        request.getInstanceProcAddr(XR_NULL_HANDLE, #name, &f); \
        table.name = reinterpret_cast<decltype(&::name)>(f); \
        table.complete = table.complete && table.name; \
    }
    SIMXR_CONTROL_ENTRIES(RESOLVE_ENTRY)
#undef RESOLVE_ENTRY
    return table;
}

// The static local runs load() once, on the first control call of the process, and C++ makes that
// safe between threads. A failed load is kept as well, so setting SIMXR_DLL after the first call
// changes nothing.
const ControlTable& table()
{
    static const ControlTable loaded = load();
    return loaded;
}

// Taking a pointer to member lets one template serve every signature: F is deduced as the entry's
// own function pointer type, and the caller then calls the result with its arguments.
template <typename F>
F entry(F ControlTable::*member, const char* name)
{
    const ControlTable& t = table();
    // Tests this entry alone and not the complete flag, so a DLL that lacks one function still
    // serves the others.
    if (!(t.*member)) {
        // The choice rests on the library handle, so a DLL that loaded but did not negotiate is
        // reported with the first text.
        fprintf(stderr, "simxr control: %s is not available (%s)\n", name,
                t.library ? "the runtime lacks it" : "zarnik_simxr.dll could not be loaded");
        // abort() need not flush open streams, so the message is pushed out first.
        fflush(stderr);
        abort();
    }
    return t.*member;
}

} // namespace

// Makes the member pointer and the printed name from one token, so the two cannot differ. It
// yields a function pointer, hence the second pair of parentheses at each use.
#define CALL(name) entry(&ControlTable::name, #name)

extern "C" {

// Reads the flag without going through entry(), so it answers 0 where the other functions would
// abort. A caller can ask it first, and asking already triggers the load.
int SIMXR_CALL simxr_Available(void) { return table().complete ? 1 : 0; }

void SIMXR_CALL simxr_Reset(void) { CALL(simxr_Reset)(); }
// Here and below, arguments pass on as given: a null pointer or an out-of-range value is left to
// the runtime to judge.
void SIMXR_CALL simxr_SetHeadPose(const XrPosef* roomPose) { CALL(simxr_SetHeadPose)(roomPose); }
void SIMXR_CALL simxr_SetHeadPoseFunction(SimXrPoseFunction function, void* user)
{
    CALL(simxr_SetHeadPoseFunction)(function, user);
}
void SIMXR_CALL simxr_SetTrackingFlags(XrSpaceLocationFlags flags) { CALL(simxr_SetTrackingFlags)(flags); }
void SIMXR_CALL simxr_SetRecommendedViewSize(uint32_t width, uint32_t height)
{
    CALL(simxr_SetRecommendedViewSize)(width, height);
}
void SIMXR_CALL simxr_SetStageSupported(int supported) { CALL(simxr_SetStageSupported)(supported); }
void SIMXR_CALL simxr_SetEyeRecommendedViewSize(int eye, uint32_t width, uint32_t height)
{
    CALL(simxr_SetEyeRecommendedViewSize)(eye, width, height);
}
void SIMXR_CALL simxr_SetMaxImageSize(uint32_t width, uint32_t height) { CALL(simxr_SetMaxImageSize)(width, height); }
void SIMXR_CALL simxr_SetViewStateFlags(XrViewStateFlags flags) { CALL(simxr_SetViewStateFlags)(flags); }
void SIMXR_CALL simxr_SetEyeInHead(int eye, const XrPosef* pose) { CALL(simxr_SetEyeInHead)(eye, pose); }
void SIMXR_CALL simxr_SetLocalFloorExtension(int offered) { CALL(simxr_SetLocalFloorExtension)(offered); }
void SIMXR_CALL simxr_SetSwapchainFormats(const int64_t* formats, uint32_t count)
{
    CALL(simxr_SetSwapchainFormats)(formats, count);
}
void SIMXR_CALL simxr_SetEventFlood(int flood) { CALL(simxr_SetEventFlood)(flood); }
void SIMXR_CALL simxr_SetExitStoppingDelay(unsigned int afterPolls) { CALL(simxr_SetExitStoppingDelay)(afterPolls); }
void SIMXR_CALL simxr_SetImagesNeverReady(int never) { CALL(simxr_SetImagesNeverReady)(never); }
void SIMXR_CALL simxr_SetPredictedDisplayTime(XrTime time, unsigned int count)
{
    CALL(simxr_SetPredictedDisplayTime)(time, count);
}
void SIMXR_CALL simxr_AnswerCall(const char* function, XrResult result, int count)
{
    CALL(simxr_AnswerCall)(function, result, count);
}
void SIMXR_CALL simxr_SetMaxApiVersion(XrVersion version) { CALL(simxr_SetMaxApiVersion)(version); }
void SIMXR_CALL simxr_SetClockMode(SimXrClockMode mode) { CALL(simxr_SetClockMode)(mode); }
XrTime SIMXR_CALL simxr_GetTime(void) { return CALL(simxr_GetTime)(); }
void SIMXR_CALL simxr_AdvanceTime(XrDuration nanoseconds) { CALL(simxr_AdvanceTime)(nanoseconds); }
void SIMXR_CALL simxr_SetAutoReady(int enabled, unsigned int afterPolls)
{
    CALL(simxr_SetAutoReady)(enabled, afterPolls);
}
void SIMXR_CALL simxr_SetFocusTarget(XrSessionState state) { CALL(simxr_SetFocusTarget)(state); }
void SIMXR_CALL simxr_ScheduleEvent(SimXrEvent event, unsigned int afterPolls)
{
    CALL(simxr_ScheduleEvent)(event, afterPolls);
}
void SIMXR_CALL simxr_SetShouldRender(int shouldRender) { CALL(simxr_SetShouldRender)(shouldRender); }
void SIMXR_CALL simxr_SetSelect(unsigned int handsDown) { CALL(simxr_SetSelect)(handsDown); }
void SIMXR_CALL simxr_SetInteractionProfile(const char* profilePath) { CALL(simxr_SetInteractionProfile)(profilePath); }
// Has the same parameter and return types as simxr_AnswerCall, so a wrong name inside CALL would
// still compile. The same holds for the many setters that take one int.
void SIMXR_CALL simxr_FailCall(const char* function, XrResult result, int count)
{
    CALL(simxr_FailCall)(function, result, count);
}
void SIMXR_CALL simxr_SetTexelCapture(int enabled) { CALL(simxr_SetTexelCapture)(enabled); }
unsigned int SIMXR_CALL simxr_GetCallCount(void) { return CALL(simxr_GetCallCount)(); }
int SIMXR_CALL simxr_GetCall(unsigned int index, SimXrCall* call) { return CALL(simxr_GetCall)(index, call); }
void SIMXR_CALL simxr_ClearCalls(void) { CALL(simxr_ClearCalls)(); }
unsigned int SIMXR_CALL simxr_GetViolationCount(void) { return CALL(simxr_GetViolationCount)(); }
int SIMXR_CALL simxr_GetViolation(unsigned int index, SimXrViolation* violation)
{
    return CALL(simxr_GetViolation)(index, violation);
}
unsigned int SIMXR_CALL simxr_GetFrameCount(void) { return CALL(simxr_GetFrameCount)(); }
int SIMXR_CALL simxr_GetFrame(unsigned int index, SimXrFrame* frame) { return CALL(simxr_GetFrame)(index, frame); }
void SIMXR_CALL simxr_ClearFrames(void) { CALL(simxr_ClearFrames)(); }
int SIMXR_CALL simxr_ReadFrameTexels(unsigned int view, unsigned char* rgba, unsigned int rgbaSize, int* width,
                                     int* height)
{
    return CALL(simxr_ReadFrameTexels)(view, rgba, rgbaSize, width, height);
}
void SIMXR_CALL simxr_GetLive(SimXrLive* live) { CALL(simxr_GetLive)(live); }
int SIMXR_CALL simxr_GetLatestSession(SimXrSessionInfo* info) { return CALL(simxr_GetLatestSession)(info); }
int SIMXR_CALL simxr_GetSwapchainInfo(XrSwapchain swapchain, SimXrSwapchainInfo* info)
{
    return CALL(simxr_GetSwapchainInfo)(swapchain, info);
}

} // extern "C"
