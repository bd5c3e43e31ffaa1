// The soak programs' bed: the simulated headset reset, the product library loaded
// into a JNI host with its system objects counted in its own import table
// (GetGuiResources gives 0 on Wine), and two eye windows of different shapes
// published in leftHWND and rightHWND. The test starts the session.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "jnihost/java_host.h"
#include "tests/support/eye_windows.h"
#include "tests/support/import_hooks.h"
#include "tests/support/message_box_probe.h"
#include "tests/support/sim_view.h"

class SoakBed : public ::testing::Test {
protected:
    void SetUp() override
    {
        simhmd_Reset();
        host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
        ASSERT_TRUE(watchSystemObjects(GetModuleHandleW(L"ZarnikVR.dll")));
        host.setStaticInt("leftHWND", left.hostHandle());
        host.setStaticInt("rightHWND", right.hostHandle());
    }

    // The host's and the runtime's records would grow with every frame themselves:
    // drops them, and gives the JNI misuse the host saw ("" when none).
    std::string dropRecords()
    {
        const std::string violations = host.violationReport();
        host.clearRecords();
        simhmd_ClearCalls();
        simhmd_ClearFrames();
        return violations;
    }

    jnihost::JavaHost host;
    EyeWindow left{0, 700, 400, 300, leftEyePattern};
    EyeWindow right{500, 700, 300, 400, rightEyePattern};
};
