// The control library: each simhmd_* function of simhmd_control.h, forwarded to the
// export of the same name in the simulated runtime library. The library is loaded
// once, from where the HMD loader finds it, and kept loaded, so the loader's
// ovr_Initialize reaches this same module instance.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "platform/libovr/hmd_runtime_search.h"
#include "simhmd/simhmd_control.h"

namespace {

// One typed pointer per entry of SIMHMD_CONTROL_ENTRIES, null until resolved, next to the module
// they come from. complete starts false, so a table whose library did not load counts as
// incomplete.
struct ControlTable {
    HMODULE library = nullptr;
    bool complete = false;
// The pointer type comes from the header's declaration, calling convention included, so a changed
// signature changes the slot with it. The :: is needed because the member has the same name as the
// function.
#define DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
    SIMHMD_CONTROL_ENTRIES(DECLARE_ENTRY)
#undef DECLARE_ENTRY
};

// Resolves the whole list in one pass. A missing export does not end the pass: the entries after
// it are still looked up and stay usable through entry().
ControlTable load()
{
    ControlTable table;
    table.library = loadHmdRuntimeLibrary();
    // Here the pointers are all still null and complete is still false; entry() later tells this
    // case from a missing export by the null library.
    if (!table.library)
        return table;
    // Starts true and is ANDed with each lookup, so a single null pointer makes it false for good,
    // wherever it stands in the list.
    table.complete = true;
// #name makes the lookup string from the identifier itself, so the runtime must export each
// function under its plain, undecorated name.
#define RESOLVE_ENTRY(name) \
    table.name = reinterpret_cast<decltype(&::name)>(reinterpret_cast<void*>(GetProcAddress(table.library, #name))); \
    table.complete = table.complete && table.name;
    SIMHMD_CONTROL_ENTRIES(RESOLVE_ENTRY)
#undef RESOLVE_ENTRY
    return table;
}

// Shared access to the one table; the library is loaded on the first control call, not at program
// start.
const ControlTable& table()
{
    // A function-local static is initialised once, even if threads race to it. A failed load is
    // kept as well: a library that appears later is not picked up by this process.
    static const ControlTable loaded = load();
    return loaded;
}

// Turns a member pointer into a callable function pointer that is never null. F is deduced from
// the member, so the caller's arguments are checked against the real signature.
template <typename F>
F entry(F ControlTable::*member, const char* name)
{
    const ControlTable& t = table();
    // Tests the requested entry and not complete: with one export absent, simhmd_Available returns
    // 0 while calls to the others still go through.
    if (!(t.*member)) {
        fprintf(stderr, "simhmd control: %s is not available (%s)\n", name,
                t.library ? "the runtime library lacks it" : OVR_RUNTIME_LIBRARY_FILE " was not found");
        // abort() need not flush open streams, so the message is pushed out first.
        fflush(stderr);
        abort();
    }
    return t.*member;
}

} // namespace

// Member and message text come from the same token and cannot drift apart. The macro yields the
// function pointer only, hence the second pair of parentheses: CALL(simhmd_GetTime)().
#define CALL(name) entry(&ControlTable::name, #name)

extern "C" {

// The one function here that bypasses entry(): it answers 0 where the others would abort, so a
// caller unsure of the runtime asks this first.
int SIMHMD_CALL simhmd_Available(void) { return table().complete ? 1 : 0; }

// Like the forwarders below, this passes its arguments on as given; pointers are not checked for
// null on this side.
void SIMHMD_CALL simhmd_GetDefaultProfile(SimHmdProfile* profile) { CALL(simhmd_GetDefaultProfile)(profile); }
void SIMHMD_CALL simhmd_GetProfile(SimHmdProfile* profile) { CALL(simhmd_GetProfile)(profile); }
void SIMHMD_CALL simhmd_SetProfile(const SimHmdProfile* profile) { CALL(simhmd_SetProfile)(profile); }

double SIMHMD_CALL simhmd_GetTime(void) { return CALL(simhmd_GetTime)(); }
void SIMHMD_CALL simhmd_SetTime(double seconds) { CALL(simhmd_SetTime)(seconds); }
void SIMHMD_CALL simhmd_AdvanceTime(double seconds) { CALL(simhmd_AdvanceTime)(seconds); }
void SIMHMD_CALL simhmd_SetClockMode(SimHmdClockMode mode) { CALL(simhmd_SetClockMode)(mode); }
void SIMHMD_CALL simhmd_SetTimeStepPerEndFrame(double seconds) { CALL(simhmd_SetTimeStepPerEndFrame)(seconds); }

void SIMHMD_CALL simhmd_SetHeadPose(const ovrPosef* pose) { CALL(simhmd_SetHeadPose)(pose); }
void SIMHMD_CALL simhmd_SetHeadMotion(const SimHmdKeyframe* keys, unsigned int count, unsigned int flags)
{
    CALL(simhmd_SetHeadMotion)(keys, count, flags);
}
// Neither the function nor user is stored here; both go straight to the runtime.
void SIMHMD_CALL simhmd_SetHeadPoseFunction(SimHmdPoseFunction function, void* user)
{
    CALL(simhmd_SetHeadPoseFunction)(function, user);
}
void SIMHMD_CALL simhmd_GetRoomHeadPose(double time, ovrPosef* pose) { CALL(simhmd_GetRoomHeadPose)(time, pose); }
void SIMHMD_CALL simhmd_SetTrackingStatusFlags(unsigned int flags) { CALL(simhmd_SetTrackingStatusFlags)(flags); }

void SIMHMD_CALL simhmd_SetSessionStatus(const ovrSessionStatus* status) { CALL(simhmd_SetSessionStatus)(status); }
void SIMHMD_CALL simhmd_GetSessionStatus(ovrSessionStatus* status) { CALL(simhmd_GetSessionStatus)(status); }
void SIMHMD_CALL simhmd_SetStatusFlag(SimHmdStatusFlag flag, int value) { CALL(simhmd_SetStatusFlag)(flag, value); }
void SIMHMD_CALL simhmd_SetController(unsigned int controllerType, unsigned int buttons, unsigned int touches)
{
    CALL(simhmd_SetController)(controllerType, buttons, touches);
}

void SIMHMD_CALL simhmd_SetAdapterLuid(const ovrGraphicsLuid* luid) { CALL(simhmd_SetAdapterLuid)(luid); }
void SIMHMD_CALL simhmd_GetDxgiAdapterLuid(ovrGraphicsLuid* luid) { CALL(simhmd_GetDxgiAdapterLuid)(luid); }
void SIMHMD_CALL simhmd_FailNextInitialize(ovrResult result, const char* text)
{
    CALL(simhmd_FailNextInitialize)(result, text);
}
void SIMHMD_CALL simhmd_FailNextCreate(ovrResult result, const char* text)
{
    CALL(simhmd_FailNextCreate)(result, text);
}
void SIMHMD_CALL simhmd_FailNextCreateWithErrorCode(ovrResult result, ovrResult errorInfoResult, const char* text)
{
    CALL(simhmd_FailNextCreateWithErrorCode)(result, errorInfoResult, text);
}
void SIMHMD_CALL simhmd_FailSwapChainCreation(unsigned int nth, ovrResult result)
{
    CALL(simhmd_FailSwapChainCreation)(nth, result);
}
void SIMHMD_CALL simhmd_SetEndFrameResult(ovrResult result) { CALL(simhmd_SetEndFrameResult)(result); }
void SIMHMD_CALL simhmd_SetWaitToBeginFrameResult(ovrResult result) { CALL(simhmd_SetWaitToBeginFrameResult)(result); }
void SIMHMD_CALL simhmd_SetReportedSwapChainLength(int length) { CALL(simhmd_SetReportedSwapChainLength)(length); }
// Touches nothing on this side: the resolved table stays as it is and later calls use the same
// pointers.
void SIMHMD_CALL simhmd_Reset(void) { CALL(simhmd_Reset)(); }

unsigned int SIMHMD_CALL simhmd_GetCallCount(void) { return CALL(simhmd_GetCallCount)(); }
int SIMHMD_CALL simhmd_GetCall(unsigned int index, SimHmdCall* call) { return CALL(simhmd_GetCall)(index, call); }
void SIMHMD_CALL simhmd_ClearCalls(void) { CALL(simhmd_ClearCalls)(); }
void SIMHMD_CALL simhmd_SetCallObserver(SimHmdCallObserver observer, void* user)
{
    CALL(simhmd_SetCallObserver)(observer, user);
}

unsigned int SIMHMD_CALL simhmd_GetFrameCount(void) { return CALL(simhmd_GetFrameCount)(); }
int SIMHMD_CALL simhmd_GetFrame(unsigned int index, SimHmdFrame* frame) { return CALL(simhmd_GetFrame)(index, frame); }
void SIMHMD_CALL simhmd_ClearFrames(void) { CALL(simhmd_ClearFrames)(); }

int SIMHMD_CALL simhmd_IsInitialized(void) { return CALL(simhmd_IsInitialized)(); }
unsigned int SIMHMD_CALL simhmd_GetLiveSessionCount(void) { return CALL(simhmd_GetLiveSessionCount)(); }
int SIMHMD_CALL simhmd_GetLatestSession(SimHmdSessionInfo* info) { return CALL(simhmd_GetLatestSession)(info); }
int SIMHMD_CALL simhmd_GetSwapChainInfo(ovrTextureSwapChain chain, SimHmdSwapChainInfo* info)
{
    return CALL(simhmd_GetSwapChainInfo)(chain, info);
}
int SIMHMD_CALL simhmd_ReadSwapChainPixels(ovrTextureSwapChain chain, int bufferIndex, unsigned char* rgba,
                                           unsigned int rgbaSize, int* width, int* height)
{
    return CALL(simhmd_ReadSwapChainPixels)(chain, bufferIndex, rgba, rgbaSize, width, height);
}

} // extern "C"
