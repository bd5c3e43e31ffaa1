// ZARNIK_VR_RUNTIME with the natives linked in and the simulated headset: every
// value that lets the vendor's runtime run (libovr, auto, unset or empty, in any
// case) starts, runs frames and ends exactly as the variable unset always did, with
// a headset and without one, and leaves that runtime in use. The values that end
// the process (openxr here, where no OpenXR runtime is registered, and unknown
// values) are in test_session_fatal.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/eye_windows.h"
#include "tests/support/gl_spies.h"
#include "tests/support/linked_natives.h"
#include "tests/support/sim_view.h"
#include "tests/support/timeline.h"
#include "bridge/vr_bridge_state.h"

namespace {

struct SpiesBeforeTheFirstVrInit : ::testing::Environment {
    void SetUp() override { installGlSpies(); }
};
[[maybe_unused]] ::testing::Environment* const spies =
    ::testing::AddGlobalTestEnvironment(new SpiesBeforeTheFirstVrInit);

struct ChoiceCase {
    const char* name;
    const char* value; // null: the variable unset
    bool headset;
};

const ChoiceCase choiceCases[] = {
    {"libovrWithAHeadset", "libovr", true},
    {"autoWithAHeadset", "auto", true},
    {"emptyWithAHeadset", "", true},
    {"capitalsWithAHeadset", "LibOVR", true},
    {"libovrWithoutAHeadset", "libovr", false},
    {"autoWithoutAHeadset", "Auto", false},
};

// Everything the host, the window, GL and the runtime saw of one session.
struct SessionRecord {
    std::vector<std::string> startUp;
    std::string exception;
    std::vector<std::string> runtimeCalls;
    std::string runtimeInUse;
    std::string describedBackend;
};

class RuntimeChoice : public ::testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override
    {
        host.bindNatives(linkedNatives());
        host.setStaticInt("leftHWND", left.hostHandle());
        host.setStaticInt("rightHWND", right.hostHandle());
        // A first cycle of the same kind, so that both recorded ones follow alike (a
        // failed session leaves its window for the next vrInit to replace).
        record(nullptr, GetParam().headset);
    }
    void TearDown() override { SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", nullptr); }

    SessionRecord record(const char* value, bool headset)
    {
        SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", value);
        simhmd_Reset();
        if (!headset)
            simhmd_FailNextCreate(ovrError_NoHmd, "No HMD connected.");
        host.clearRecords();
        SessionRecord session;
        {
            Timeline timeline(host);
            host.vrInit(100);
            session.startUp = timeline.events();
        }
        if (host.pendingException())
            session.exception = host.pendingException()->message;
        host.clearPendingException();
        for (int frame = 0; frame < 2; ++frame) {
            host.getEyeTransforms();
            host.submitFrame();
        }
        session.runtimeInUse = vrBridgeState.runtime->name;
        VrRuntimeDescription description;
        vrBridgeState.runtime->describe(&description);
        session.describedBackend = description.backend;
        host.vrDestroy();
        session.runtimeCalls = simCallNames();
        EXPECT_EQ(host.violationReport(), "");
        return session;
    }

    EyeWindow left{0, 700, 320, 240, leftEyePattern};
    EyeWindow right{400, 700, 320, 240, rightEyePattern};
    jnihost::JavaHost host;
};

INSTANTIATE_TEST_SUITE_P(Values, RuntimeChoice, ::testing::ValuesIn(choiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_P(RuntimeChoice, runsTheVendorsRuntimeExactlyAsTheVariableUnset)
{
    const SessionRecord unset = record(nullptr, GetParam().headset);
    const SessionRecord chosen = record(GetParam().value, GetParam().headset);

    EXPECT_EQ(chosen.startUp, unset.startUp);
    EXPECT_EQ(chosen.exception, unset.exception);
    EXPECT_EQ(chosen.runtimeCalls, unset.runtimeCalls);
    EXPECT_EQ(chosen.runtimeInUse, "libovr");
    EXPECT_EQ(chosen.describedBackend, "libovr");
    if (GetParam().headset) {
        EXPECT_EQ(chosen.exception, "");
        EXPECT_EQ(simFrames().size(), 2u);
    } else {
        EXPECT_EQ(chosen.exception.rfind("Unable to create OVR session! ", 0), 0u) << chosen.exception;
    }
}

} // namespace
