// ZARNIK_VR_RUNTIME where both runtimes can be reached: the simulated headset by
// LIBOVR_DLL_DIR and the simulated OpenXR runtime by the test bed's registration.
// Each value against each runtime present, absent or without a headset: which one
// runs the frames, or which exception the host gets. The boxes (nothing reachable)
// are in test_openxr_startup_boxes.
#include "tests/openxr/openxr_host.h"

#include <string>

#include "tests/support/sim_view.h"

namespace {

// Only the vendor's runtime can be absent here; the OpenXR one is present in every case and at
// most lacks its headset.
enum class Vendor { withHeadset, withoutHeadset, absent };
enum class OpenXr { withHeadset, withoutHeadset };
enum class Runs { libovr, openxr, neither };

// One row of inputs and the outcome. An unset variable and "auto" both stand for the automatic
// choice, and the table uses each of them.
struct ChoiceCase {
    const char* name;
    const char* value; // null: unset
    Vendor vendor;
    OpenXr openxr;
    Runs runs;
    const char* exceptionStart; // when neither runs
};

const ChoiceCase choiceCases[] = {
    {"openxrBesideAWorkingVendorRuntime", "openxr", Vendor::withHeadset, OpenXr::withHeadset, Runs::openxr, ""},
    {"libovrBesideAWorkingOpenXr", "libovr", Vendor::withHeadset, OpenXr::withHeadset, Runs::libovr, ""},
    {"autoPrefersTheVendorsRuntime", nullptr, Vendor::withHeadset, OpenXr::withHeadset, Runs::libovr, ""},
    {"autoWithNoVendorRuntime", "auto", Vendor::absent, OpenXr::withHeadset, Runs::openxr, ""},
    {"autoWhenTheVendorsRuntimeHasNoHeadset", nullptr, Vendor::withoutHeadset, OpenXr::withHeadset, Runs::openxr, ""},
    {"autoWithNoHeadsetAnywhereIsTheVendorsException", "auto", Vendor::withoutHeadset, OpenXr::withoutHeadset,
     Runs::neither, "Unable to create OVR session! "},
    {"openxrWithoutAHeadset", "openxr", Vendor::withHeadset, OpenXr::withoutHeadset, Runs::neither,
     "Unable to create OpenXR session! -35 XR_ERROR_FORM_FACTOR_UNAVAILABLE: xrGetSystem"},
};

// The cases change environment variables, which belong to the whole process, so the fixture puts
// them back for the tests that follow.
class RuntimeChoice : public OpenXrHost, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    void SetUp() override
    {
        // Read before the test body may remove the variable, so that TearDown can restore it.
        GetEnvironmentVariableW(L"LIBOVR_DLL_DIR", vendorFolder, MAX_PATH);
        OpenXrHost::SetUp();
    }
    void TearDown() override
    {
        // The base class tears down first, while the environment is still the one the case ran
        // with.
        OpenXrHost::TearDown();
        SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", nullptr);
        SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", vendorFolder);
    }
    wchar_t vendorFolder[MAX_PATH] = {};
};

INSTANTIATE_TEST_SUITE_P(Values, RuntimeChoice, ::testing::ValuesIn(choiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_P(RuntimeChoice, startsTheRuntimeTheTableNames)
{
    const ChoiceCase& c = GetParam();
    // A null value removes the variable, which is how the unset cases are made.
    SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", c.value);
    simhmd_Reset();
    if (c.vendor == Vendor::absent)
        SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", nullptr);
    if (c.vendor == Vendor::withoutHeadset)
        simhmd_FailNextCreate(ovrError_NoHmd, "No HMD connected.");
    if (c.openxr == OpenXr::withoutHeadset)
        simxr_FailCall("xrGetSystem", XR_ERROR_FORM_FACTOR_UNAVAILABLE, -1);

    host.vrInit(100);
    // Copied before the pending exception is cleared; an empty string means that vrInit threw
    // nothing.
    const std::string exception = host.pendingException() ? host.pendingException()->message : "";
    host.clearPendingException();
    // Frames are asked for even when vrInit failed, so a host that goes on calling after the
    // exception is covered too.
    for (int i = 0; i < 2; ++i)
        frame();

    if (c.runs == Runs::neither) {
        // rfind with position 0 matches only at the start, so the text after the vendor's prefix
        // is left open.
        EXPECT_EQ(exception.rfind(c.exceptionStart, 0), 0u) << exception;
        return;
    }
    EXPECT_EQ(exception, "");
    SimXrSessionInfo session{};
    // The latest session alone proves nothing, as it may already be destroyed; it must also be
    // alive.
    const bool openxrSession = simxr_GetLatestSession(&session) && session.alive;
    EXPECT_EQ(openxrSession, c.runs == Runs::openxr);
    // Both frames must reach the chosen runtime and none the other, so each count is checked for 2
    // or 0.
    EXPECT_EQ(simxr_GetFrameCount(), c.runs == Runs::openxr ? 2u : 0u);
    EXPECT_EQ(simFrames().size(), c.runs == Runs::libovr ? 2u : 0u);
    // The two directions differ: on the way to OpenXR the vendor's runtime may be tried but must
    // keep no session, whereas a working vendor runtime means that OpenXR is not touched at all.
    if (c.runs == Runs::openxr)
        EXPECT_EQ(simhmd_GetLiveSessionCount(), 0u) << "the vendor's runtime was left with a session";
    else
        EXPECT_EQ(callsOf("xrCreateInstance"), 0) << "OpenXR was tried though the vendor's runtime ran";
}

} // namespace
