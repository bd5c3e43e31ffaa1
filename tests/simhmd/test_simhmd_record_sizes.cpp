// The simulated runtime writes each out-record at exactly the runtime's size: called
// straight through its exports, as any program built against the real runtime's
// layouts would call it, with a guard area after each record. Two fills tell a
// written byte from an untouched one whatever value it was given.
#include <windows.h>

#include <string.h>

#include <functional>
#include <vector>

#include "tests/simhmd/simhmd_fixture.h"

namespace {

struct OutRecord {
    const char* name;
    size_t size;         // the runtime's record
    size_t lastFieldEnd; // where its last field ends: trailing padding need not be written
    std::function<void(HMODULE runtime, ovrSession session, void* record)> fill;
};

template <typename F>
F exportOf(HMODULE runtime, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(runtime, name)));
}

// A record returned by value comes back through the caller's hidden pointer, passed
// first, on x86 and (for a record over 8 bytes) on x64: so a plain pointer parameter
// receives it.
using HmdDescCall = void*(OVR_CALL*)(void* out, ovrSession);
using RenderDescCall = void*(OVR_CALL*)(void* out, ovrSession, ovrEyeType, ovrFovPort);
using TrackingStateCall = void*(OVR_CALL*)(void* out, ovrSession, double, ovrBool);

const OutRecord outRecords[] = {
    {"ovrSessionStatus", 8, 8,
     [](HMODULE runtime, ovrSession session, void* record) {
         exportOf<decltype(&ovr_GetSessionStatus)>(runtime, "ovr_GetSessionStatus")(
             session, static_cast<ovrSessionStatus*>(record));
     }},
    {"ovrInputState", 120, 116,
     [](HMODULE runtime, ovrSession session, void* record) {
         exportOf<decltype(&ovr_GetInputState)>(runtime, "ovr_GetInputState")(session, ovrControllerType_Active,
                                                                              static_cast<ovrInputState*>(record));
     }},
    {"ovrErrorInfo", 516, 516,
     [](HMODULE runtime, ovrSession, void* record) {
         exportOf<decltype(&ovr_GetLastErrorInfo)>(runtime, "ovr_GetLastErrorInfo")(static_cast<ovrErrorInfo*>(record));
     }},
    {"ovrGraphicsLuid", 8, 8,
     [](HMODULE runtime, ovrSession, void* record) {
         ovrSession another = nullptr;
         exportOf<decltype(&ovr_Create)>(runtime, "ovr_Create")(&another, static_cast<ovrGraphicsLuid*>(record));
     }},
#if defined(_WIN64)
    {"ovrHmdDesc", 264, 260, // 4 unused bytes after Type and at the end
#else
    {"ovrHmdDesc", 256, 256,
#endif
     [](HMODULE runtime, ovrSession session, void* record) {
         exportOf<HmdDescCall>(runtime, "ovr_GetHmdDesc")(record, session);
     }},
    {"ovrEyeRenderDesc", 72, 72,
     [](HMODULE runtime, ovrSession session, void* record) {
         const ovrFovPort fov = {1.0f, 1.0f, 1.0f, 1.0f};
         exportOf<RenderDescCall>(runtime, "ovr_GetRenderDesc2")(record, session, ovrEye_Right, fov);
     }},
    {"ovrTrackingState", 312, 308,
     [](HMODULE runtime, ovrSession session, void* record) {
         exportOf<TrackingStateCall>(runtime, "ovr_GetTrackingState")(record, session, 0.0, ovrFalse);
     }},
};

class SimHmdOutRecord : public SimHmdTest, public ::testing::WithParamInterface<OutRecord> { };

INSTANTIATE_TEST_SUITE_P(AtTheRuntimesSize, SimHmdOutRecord, ::testing::ValuesIn(outRecords),
                         [](const ::testing::TestParamInfo<OutRecord>& info) { return info.param.name; });

TEST_P(SimHmdOutRecord, isWrittenUpToItsLastFieldAndNotOneBytePastItsEnd)
{
    const OutRecord& out = GetParam();
    HMODULE runtime = GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME);
    ASSERT_NE(runtime, nullptr);
    // Every field of the status and the input record carries something.
    simhmd_SetController(ovrControllerType_Remote, ovrButton_Enter, 0);
    simhmd_SetStatusFlag(SIMHMD_STATUS_OVERLAY_PRESENT, 1);

    const size_t guard = 64;
    const unsigned char fills[2] = {0xA5, 0x5A};
    std::vector<bool> written(out.size + guard, false);
    for (unsigned char fill : fills) {
        // 8-aligned, as the runtime's records may be.
        std::vector<double> storage((out.size + guard) / sizeof(double) + 1);
        unsigned char* bytes = reinterpret_cast<unsigned char*>(storage.data());
        memset(bytes, fill, out.size + guard);
        out.fill(runtime, session, bytes);
        for (size_t i = 0; i < written.size(); ++i)
            written[i] = written[i] || bytes[i] != fill;
    }

    size_t extent = 0;
    for (size_t i = 0; i < written.size(); ++i)
        if (written[i])
            extent = i + 1;
    EXPECT_GE(extent, out.lastFieldEnd) << "fewer bytes written than the record holds";
    EXPECT_LE(extent, out.size) << "written past the record's end";
}

} // namespace
