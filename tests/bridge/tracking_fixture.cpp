/*
 * Builds and tears down the world in which one native getEyeTransforms call can be tested, and
 * slices the logs so that each test sees only its latest frame. SetUp brings up the simulated
 * runtime, the bridge's global state and the host's static fields; the setters then alter the
 * simulated headset or those fields before runFrame makes the call. The runtime's log is cleared
 * for each frame, while the host's logs keep growing and are read from marks taken just before the
 * call. Host calls are also stamped with the runtime's call count, which lets events() merge the
 * two logs.
 */
#include "tests/bridge/tracking_fixture.h"

#include <stdio.h>
#include <string.h>

#include <NET_zarnik_console_VR.h>

namespace tracking {

namespace {

const wchar_t* const eyeWindowClass = L"ZarnikTrackingTestEye";

void registerEyeWindowClass()
{
    // A window class can be registered only once per process under a name, while every test makes
    // two windows. A failed registration leaves this false, so the next window tries again.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = eyeWindowClass;
    registered = RegisterClassW(&windowClass) != 0;
}

uint32_t bitsOf(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// Index 0 is the left eye and 1 the right, the same order as eyeWindows and eyeTransforms.
const char* const TrackingFrameTest::eyeFieldNames[2] = {"leftEyeTransform", "rightEyeTransform"};

ovrPosef pose(ovrQuatf q, ovrVector3f p)
{
    ovrPosef value;
    value.Orientation = q;
    value.Position = p;
    return value;
}

// Window handles carry only 32 significant bits even in 64-bit Windows, so the narrowing to jint
// loses nothing.
jint hostHandle(HWND window) { return static_cast<jint>(reinterpret_cast<INT_PTR>(window)); }

HWND makeEyeWindow(int w, int h)
{
    registerEyeWindowClass();
    // WS_POPUP has no frame, so the window's size is its client area's.
    return CreateWindowExW(0, eyeWindowClass, L"eye", WS_POPUP, 0, 0, w, h, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

::testing::AssertionResult sameFloat(float actual, float expected)
{
    if (bitsOf(actual) == bitsOf(expected))
        return ::testing::AssertionSuccess();
    // Each << of an AssertionResult formats on a fresh stream, where std::hex would not hold.
    char text[96];
    // For 0 against -0 this reads "0 (bits 0x00000000) is not -0 (bits 0x80000000)"; nine
    // significant digits are enough to tell any two different finite floats apart.
    snprintf(text, sizeof text, "%.9g (bits 0x%08x) is not %.9g (bits 0x%08x)", actual,
             static_cast<unsigned>(bitsOf(actual)), expected, static_cast<unsigned>(bitsOf(expected)));
    return ::testing::AssertionFailure() << text;
}

::testing::AssertionResult sameFloats(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Checked first because the loop indexes expected by actual's length.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " values, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i) {
        ::testing::AssertionResult same = sameFloat(actual[i], expected[i]);
        if (!same)
            return ::testing::AssertionFailure() << "value " << i << ": " << same.message();
    }
    return ::testing::AssertionSuccess();
}

void TrackingFrameTest::SetUp()
{
    simhmd_Reset();
    jnihost::Natives natives;
    natives.getEyeTransforms = Java_NET_zarnik_console_VR_getEyeTransforms;
    host.bindNatives(natives);

    ovrInitParams params = {};
    params.Flags = ovrInit_RequestVersion | ovrInit_MixedRendering | ovrInit_FocusAware;
    params.RequestedMinorVersion = 19;
    ASSERT_EQ(ovr_Initialize(&params), ovrSuccess);
    ovrGraphicsLuid luid;
    ASSERT_EQ(ovr_Create(&session, &luid), ovrSuccess);
    ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel);

    vrBridgeState.hmdSession = session;
    vrBridgeState.unitScale = 100.0;
    vrBridgeState.frameIndex = 0;
    vrBridgeState.displayLost = false;
    // vrBridgeState outlives the fixture, so poses left by an earlier test are replaced with the
    // identity.
    for (VrPose& eyePose : vrBridgeState.eyePoses)
        eyePose = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    for (int eye = 0; eye < 2; ++eye) {
        eyeWindows[eye] = makeEyeWindow(1280, 720);
        ASSERT_NE(eyeWindows[eye], nullptr);
        eyeTransforms[eye] = host.newTransform();
        host.setStaticObject(eyeFieldNames[eye], eyeTransforms[eye]);
    }
    host.setStaticInt("leftHWND", hostHandle(eyeWindows[0]));
    host.setStaticInt("rightHWND", hostHandle(eyeWindows[1]));
    // The stamp is the number of runtime calls logged before this host call, so a host call made
    // after the first runtime call gets 1.
    host.setHostCallHook(
        [this](const jnihost::HostCall& call) { hostEvents.emplace_back(simhmd_GetCallCount(), call.method); });
}

void TrackingFrameTest::TearDown()
{
    EXPECT_EQ(host.violationReport(), "");
    // The hook captures this fixture, so it is removed before the rest is taken down.
    host.setHostCallHook(nullptr);
    ovr_Destroy(session);
    ovr_Shutdown();
    vrBridgeState.hmdSession = nullptr;
    for (HWND window : eyeWindows)
        DestroyWindow(window);
    simhmd_Reset();
}

void TrackingFrameTest::runFrame()
{
    // Clearing the runtime's log restarts its count at zero, so the stamped host events must be
    // emptied with it or old stamps would mix into the new frame.
    simhmd_ClearCalls();
    hostEvents.clear();
    jniMark = host.jniCalls().size();
    lookupMark = host.lookups().size();
    hostMark = host.hostCalls().size();
    host.getEyeTransforms();
}

void TrackingFrameTest::setHeadPose(ovrQuatf q, ovrVector3f p)
{
    const ovrPosef head = pose(q, p);
    simhmd_SetHeadPose(&head);
}

void TrackingFrameTest::setStatus(bool shouldQuit, bool shouldRecenter, bool hasInputFocus)
{
    ovrSessionStatus status = {};
    status.IsVisible = status.HmdPresent = status.HmdMounted = ovrTrue;
    status.ShouldQuit = shouldQuit;
    status.ShouldRecenter = shouldRecenter;
    status.HasInputFocus = hasInputFocus;
    simhmd_SetSessionStatus(&status);
}

void TrackingFrameTest::setButtons(unsigned int buttons) { simhmd_SetController(ovrControllerType_Remote, buttons, 0); }

void TrackingFrameTest::placeEyesAtHead()
{
    // The profile is read, changed and written back, so everything but the eye offsets keeps its
    // value.
    SimHmdProfile profile;
    simhmd_GetProfile(&profile);
    for (ovrPosef& eye : profile.hmdToEyePose)
        eye = pose(identityQuat, {0.0f, 0.0f, 0.0f});
    simhmd_SetProfile(&profile);
}

void TrackingFrameTest::resizeEyeWindow(int eye, int w, int h)
{
    SetWindowPos(eyeWindows[eye], nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TrackingFrameTest::setEyeHandle(int eye, jint handle)
{
    // Only the host's field changes; eyeWindows keeps the real window, which TearDown still
    // destroys.
    host.setStaticInt(eye == 0 ? "leftHWND" : "rightHWND", handle);
}

std::vector<SimHmdCall> TrackingFrameTest::runtimeCalls() const
{
    std::vector<SimHmdCall> calls(simhmd_GetCallCount());
    for (unsigned int i = 0; i < calls.size(); ++i)
        simhmd_GetCall(i, &calls[i]);
    return calls;
}

std::vector<SimHmdCall> TrackingFrameTest::runtimeCalls(SimHmdCallId id) const
{
    std::vector<SimHmdCall> calls;
    for (const SimHmdCall& call : runtimeCalls())
        if (call.id == id)
            calls.push_back(call);
    return calls;
}

std::vector<jnihost::HostCall> TrackingFrameTest::hostCalls() const
{
    return {host.hostCalls().begin() + hostMark, host.hostCalls().end()};
}

std::vector<jnihost::HostCall> TrackingFrameTest::hostCalls(const std::string& method) const
{
    std::vector<jnihost::HostCall> calls;
    for (const jnihost::HostCall& call : hostCalls())
        if (call.method == method)
            calls.push_back(call);
    return calls;
}

std::vector<jnihost::JniCall> TrackingFrameTest::jniCalls() const
{
    std::vector<jnihost::JniCall> calls;
    for (size_t i = jniMark; i < host.jniCalls().size(); ++i) {
        const jnihost::JniCall& call = host.jniCalls()[i];
        // rfind with position 0 matches only at the start, so this drops names that begin with
        // "Exception", such as ExceptionCheck.
        if (call.function.rfind("Exception", 0) != 0)
            calls.push_back(call);
    }
    return calls;
}

std::vector<jnihost::Lookup> TrackingFrameTest::lookups() const
{
    return {host.lookups().begin() + lookupMark, host.lookups().end()};
}

std::vector<std::string> TrackingFrameTest::events() const
{
    std::vector<std::string> merged;
    const std::vector<SimHmdCall> calls = runtimeCalls();
    size_t next = 0;
    // The bound is inclusive: the extra pass picks up host calls made after the last runtime call.
    // With one runtime call, ovr_GetSessionStatus, and quitVR stamped 1, pass 0 adds the runtime
    // name and pass 1 adds quitVR.
    for (unsigned int i = 0; i <= calls.size(); ++i) {
        // Stamps never decrease within a frame, so next only moves forward, and host calls sharing
        // a stamp keep their order.
        for (; next < hostEvents.size() && hostEvents[next].first == i; ++next)
            merged.push_back(hostEvents[next].second);
        if (i < calls.size())
            merged.push_back(calls[i].name);
    }
    return merged;
}

std::vector<float> TrackingFrameTest::eyeCallArgs(int eye, const std::string& method) const
{
    // The first matching call wins. Without one the test is marked failed but goes on with an
    // empty vector, so callers should check the size before indexing.
    for (const jnihost::HostCall& call : hostCalls())
        if (call.method == method && call.target == eyeTransforms[eye])
            return call.args;
    ADD_FAILURE() << "no " << method << " on the transform of eye " << eye;
    return {};
}

} // namespace tracking
