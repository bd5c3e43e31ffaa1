/*
 * Drives the product library through one test on the simulated runtime and then checks what it
 * left behind. SetUp resets the runtime before it loads the library and publishes both windows;
 * the test itself calls vrInit, then frame() for each host frame. lastFrame, callsOf and
 * hostCallsOf read the records kept by the runtime and the Java host. The free functions work out
 * expected poses here, so that the library's results are compared with a separate calculation.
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
    // Comes before the checks below, which count what is still alive; a test that has already
    // destroyed clears the flag.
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
    // With no frame recorded, count - 1 would wrap to the largest unsigned value, so the zeroed
    // frame is returned.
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

// Position and rotation axis alike go from (x, y, z) to (x, -z, y): a position of (0.3, 1.6, 0.5)
// at scale 100 gives moveTo (30, -50, 10).
HostPose hostPoseOf(const XrPosef& pose, double unitScale)
{
    const double pi = 3.14159265358979323846;
    HostPose out{};
    const float x = static_cast<float>(pose.position.x * unitScale);
    const float y = static_cast<float>(pose.position.y * unitScale);
    const float z = static_cast<float>(pose.position.z * unitScale);
    out.moveTo[0] = x;
    out.moveTo[1] = -z;
    out.moveTo[2] = y - 150.0f;
    const XrQuaternionf& q = pose.orientation;
    const double s = sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    // For a unit quaternion s is the sine of half the angle; near zero there is no axis to divide
    // out, so X with angle 0 stands in.
    if (s < 1e-5) {
        out.spin[0] = 1.0f;
        return out;
    }
    // Rounding can leave w just outside -1 to 1, where acos gives NaN.
    double angle = 2.0 * acos(q.w > 1.0f ? 1.0 : q.w < -1.0f ? -1.0 : double(q.w));
    double sign = 1.0;
    // Takes the shorter way round: 270 degrees about an axis becomes 90 about its opposite.
    if (angle > pi) {
        angle = 2.0 * pi - angle;
        sign = -1.0;
    }
    out.spin[0] = static_cast<float>(sign * q.x / s);
    out.spin[1] = static_cast<float>(-sign * q.z / s);
    out.spin[2] = static_cast<float>(sign * q.y / s);
    out.spin[3] = static_cast<float>(angle * 57.29578);
    return out;
}

XrQuaternionf yawQuaternion(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return {0.0f, sinf(half), 0.0f, cosf(half)};
}

void setHead(float x, float y, float z, float yawDegrees)
{
    const XrPosef head{yawQuaternion(yawDegrees), {x, y, z}};
    simxr_SetHeadPose(&head);
}

void expectPose(const XrPosef& actual, const XrPosef& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.position.x, expected.position.x, 1e-4f);
    EXPECT_NEAR(actual.position.y, expected.position.y, 1e-4f);
    EXPECT_NEAR(actual.position.z, expected.position.z, 1e-4f);
    const float dot = actual.orientation.x * expected.orientation.x + actual.orientation.y * expected.orientation.y +
                      actual.orientation.z * expected.orientation.z + actual.orientation.w * expected.orientation.w;
    // The dot product is the cosine of half the angle between the rotations, so 1e-5 lets about
    // half a degree pass.
    EXPECT_NEAR(fabsf(dot), 1.0f, 1e-5f);
}

void expectHostHasTheLayersViews(const std::vector<jnihost::HostCall>& moveTo,
                                 const std::vector<jnihost::HostCall>& spin, const SimXrFrame& frame)
{
    ASSERT_GE(moveTo.size(), 2u);
    ASSERT_GE(spin.size(), 2u);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const HostPose expected = hostPoseOf(frame.views[eye].pose, 100.0);
        // Counts from the end, so earlier frames may be on record: of four calls, index 2 is the
        // left eye and 3 the right.
        const jnihost::HostCall& m = moveTo[moveTo.size() - 2 + eye];
        const jnihost::HostCall& s = spin[spin.size() - 2 + eye];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m.args[i], expected.moveTo[i], 1e-3f) << "moveTo argument " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(s.args[i], expected.spin[i], 1e-4f) << "spin axis " << i;
        EXPECT_NEAR(s.args[3], expected.spin[3], 1e-2f) << "spin angle";
    }
}

double secondsNow()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}
