// A fixture for the simulated runtime's own tests: default settings, an initialised
// runtime with one session, reached through the product's loader as everything else
// reaches it; shut down and reset again afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/libovr/hmd_runtime.h"
#include "simhmd/simhmd_control.h"

class SimHmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        simhmd_Reset();
        ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);
        ASSERT_EQ(ovr_Create(&session, nullptr), ovrSuccess);
    }
    void TearDown() override
    {
        ovr_Shutdown();
        simhmd_Reset();
    }

    static SimHmdProfile profile()
    {
        SimHmdProfile p;
        simhmd_GetProfile(&p);
        return p;
    }

    static SimHmdCall lastCall()
    {
        SimHmdCall call = {};
        simhmd_GetCall(simhmd_GetCallCount() - 1, &call);
        return call;
    }

    static SimHmdFrame lastFrame()
    {
        SimHmdFrame frame = {};
        simhmd_GetFrame(simhmd_GetFrameCount() - 1, &frame);
        return frame;
    }

    ovrSession session = nullptr;
};

inline ovrPosef makePose(ovrQuatf q, ovrVector3f p)
{
    ovrPosef pose;
    pose.Orientation = q;
    pose.Position = p;
    return pose;
}
