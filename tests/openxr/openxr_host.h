// The product library on the OpenXR backend, as a host has it: the simulated OpenXR
// runtime reset, the JNI host with ZarnikVR.dll, two eye windows published, and at
// the end vrDestroy, with nothing of the runtime left alive, no JNI violation, no
// rule of the runtime broken and nothing reported by the validation layer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/eye_windows.h"
#include "jnihost/java_host.h"
#include "tests/openxr/openxr_test.h"

class OpenXrHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The host's frame: eye transforms, its own drawing, then the submission.
    void frame();
    // The latest xrEndFrame the runtime saw; all zero when none.
    SimXrFrame lastFrame() const;
    // How many calls of `function` the runtime saw since the last simxr_ClearCalls.
    int callsOf(const char* function) const;
    // The host calls of one method since the last clearRecords, in order.
    std::vector<jnihost::HostCall> hostCallsOf(const std::string& method) const;

    jnihost::JavaHost host;
    EyeWindow left{0, 0, 320, 240, leftEyePattern};
    EyeWindow right{400, 0, 240, 320, rightEyePattern};
    bool destroyInTearDown = true;

private:
    ValidationFindings validation;
};

// The host's moveTo and spin arguments for a runtime pose, as the library converts
// it (scale, axes, the fixed -150, axis and angle in degrees).
struct HostPose {
    float moveTo[3];
    float spin[4];
};
HostPose hostPoseOf(const XrPosef& pose, double unitScale);

// The simulated head in the room: at (x, y, z), turned `yawDegrees` left about +Y.
XrQuaternionf yawQuaternion(float degrees);
void setHead(float x, float y, float z, float yawDegrees);
// Within 0.1 mm, and the same rotation (q and -q alike).
void expectPose(const XrPosef& actual, const XrPosef& expected, const char* what);
// The host's moveTo and spin of both eyes in the latest getEyeTransforms, left first,
// against the views the runtime was given in `frame`.
void expectHostHasTheLayersViews(const std::vector<jnihost::HostCall>& moveTo,
                                 const std::vector<jnihost::HostCall>& spin, const SimXrFrame& frame);
// Seconds on the performance counter.
double secondsNow();
