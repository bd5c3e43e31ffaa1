/*
 * Runs the product library against the simulated OpenXR runtime for one test and judges it at the
 * end. SetUp resets the runtime and notes where the validation log stands before the library is
 * loaded and the windows are published. TearDown destroys first, then looks for live objects,
 * broken rules and layer messages. hostPoseOf computes separately the pose arguments a test can
 * expect at the host.
 */
#include "tests/openxr/openxr_host.h"

#include <math.h>
#include <string.h>

#include "tests/support/message_box_probe.h"

void OpenXrHost::SetUp()
{
    ASSERT_TRUE(simxr_Available()) << "the simulated OpenXR runtime could not be loaded";
    simxr_Reset();
    validation.begin();
    host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
    host.setStaticInt("leftHWND", left.hostHandle());
    host.setStaticInt("rightHWND", right.hostHandle());
}

void OpenXrHost::TearDown()
{
    // A test that clears the flag must have called vrDestroy itself, as the check for live objects
    // below still applies.
    if (destroyInTearDown)
        host.vrDestroy();
    SimXrLive live{};
    simxr_GetLive(&live);
    EXPECT_EQ(live.instances + live.sessions + live.spaces + live.swapchains + live.actionSets + live.actions, 0u)
        << "left alive after vrDestroy: " << live.instances << " instances, " << live.sessions << " sessions, "
        << live.spaces << " spaces, " << live.swapchains << " swapchains, " << live.actionSets << " action sets";
    EXPECT_EQ(host.violationReport(), "");
    std::string broken;
    SimXrViolation v;
    for (unsigned i = 0; simxr_GetViolation(i, &v); ++i)
        broken += std::string(v.function) + ": " + v.rule + " (" + std::to_string(v.result) + ")\n";
    EXPECT_EQ(broken, "") << "rules of the runtime broken";
    if (validation.enabled()) {
        EXPECT_EQ(validation.since(), "") << "the core-validation layer reported (" << validation.file() << ")";
    }
}

void OpenXrHost::frame()
{
    host.getEyeTransforms();
    left.paint();
    right.paint();
    host.submitFrame();
}

SimXrFrame OpenXrHost::lastFrame() const
{
    SimXrFrame frame{};
    const unsigned count = simxr_GetFrameCount();
    if (count > 0)
        simxr_GetFrame(count - 1, &frame);
    return frame;
}

int OpenXrHost::callsOf(const char* function) const
{
    int count = 0;
    SimXrCall call;
    for (unsigned i = 0; simxr_GetCall(i, &call); ++i)
        count += strcmp(call.function, function) == 0;
    return count;
}

std::vector<jnihost::HostCall> OpenXrHost::hostCallsOf(const std::string& method) const
{
    std::vector<jnihost::HostCall> calls;
    for (const jnihost::HostCall& call : host.hostCalls())
        if (call.method == method)
            calls.push_back(call);
    return calls;
}

HostPose hostPoseOf(const XrPosef& pose, double unitScale)
{
    const double pi = 3.14159265358979323846;
    HostPose out{};
    const float x = static_cast<float>(pose.position.x * unitScale);
    const float y = static_cast<float>(pose.position.y * unitScale);
    const float z = static_cast<float>(pose.position.z * unitScale);
    // With a scale of 100, the position (0.2, 1.6, -0.5) becomes (20, 50, 10).
    out.moveTo[0] = x;
    out.moveTo[1] = -z;
    out.moveTo[2] = y - 150.0f;
    const XrQuaternionf& q = pose.orientation;
    const double s = sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    // Without rotation there is no axis to normalise, and dividing by s would fail. X with angle 0
    // stands in.
    if (s < 1e-5) {
        out.spin[0] = 1.0f;
        return out;
    }
    // Rounding can push w just past 1, where acos gives NaN.
    double angle = 2.0 * acos(q.w > 1.0f ? 1.0 : q.w < -1.0f ? -1.0 : double(q.w));
    double sign = 1.0;
    // Keeps the angle within 180 degrees: 270 about +Y becomes 90 about -Y.
    if (angle > pi) {
        angle = 2.0 * pi - angle;
        sign = -1.0;
    }
    out.spin[0] = static_cast<float>(sign * q.x / s);
    // The axis is remapped as the position is: x, -z, y.
    out.spin[1] = static_cast<float>(-sign * q.z / s);
    out.spin[2] = static_cast<float>(sign * q.y / s);
    out.spin[3] = static_cast<float>(angle * 57.29578);
    return out;
}
