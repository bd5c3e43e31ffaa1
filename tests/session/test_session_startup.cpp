// vrInit and vrDestroy, with the natives linked in: the order of vrInit's steps as
// the host, the runtime, the window hooks and the GL spies saw them, what each step
// passes, the exception of a failed session creation, and what vrDestroy does.
#include <gtest/gtest.h>

#include <cstring>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "gl/eye_render_targets.h"
#include "gl/gl_function_table.h"
#include "gl/gl_window.h"
#include "bridge/vr_bridge_state.h"
#include "tests/support/gl_spies.h"
#include "tests/support/linked_natives.h"
#include "tests/support/sim_view.h"
#include "tests/support/timeline.h"

namespace {

// Puts the GL spies in place before the first test runs, because the GL function table is loaded
// once per process and keeps its entries: spies installed after the first vrInit could come too
// late to be in it. The tests then call the natives through the simulated Java host and compare
// the events, runtime calls and bridge state left behind. The bridge state, the GL window and the
// table are shared by the whole process, so each test starts by resetting the simulated runtime
// and ends with vrDestroy.
struct SpiesBeforeTheFirstVrInit : ::testing::Environment {
    void SetUp() override { installGlSpies(); }
};
// Initialised before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership of the object and deletes it; nothing here may do so. The variable
// exists only to make the registration run.
[[maybe_unused]] ::testing::Environment* const spies =
    ::testing::AddGlobalTestEnvironment(new SpiesBeforeTheFirstVrInit);

// The natives are linked into this program, so the tests can read vrBridgeState and glWindow
// directly as well as through the host.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        simhmd_Reset();
        host.bindNatives(linkedNatives());
    }
    // The violation check comes first, so it covers what the test body did and not the closing
    // vrDestroy. In a test that already called vrDestroy this is a repeated call, and after a
    // failed creation it runs with no session.
    void TearDown() override
    {
        EXPECT_EQ(host.violationReport(), "");
        host.vrDestroy();
    }

    // Reads the current profile and changes only three fields, so the field of view and the rest
    // keep their values. Call it before vrInit, which asks the runtime for these sizes while it
    // runs.
    void setProfile(ovrSizei resolution, ovrSizei leftTexture, ovrSizei rightTexture)
    {
        SimHmdProfile profile;
        simhmd_GetProfile(&profile);
        profile.resolution = resolution;
        profile.textureSizeOverride[ovrEye_Left] = leftTexture;
        profile.textureSizeOverride[ovrEye_Right] = rightTexture;
        simhmd_SetProfile(&profile);
    }

    jnihost::JavaHost host;
};

// Copies the matching calls in the order the runtime saw them. The result is empty when there were
// none, so callers assert the size before they index it.
std::vector<SimHmdCall> callsOf(SimHmdCallId id)
{
    std::vector<SimHmdCall> found;
    for (const SimHmdCall& call : simCalls())
        if (call.id == id)
            found.push_back(call);
    return found;
}

// The whole event list is compared, so an added, missing or moved step fails the test. Both panel
// dimensions are odd to pin the rounding: 2161 / 2 gives 1080 and 1201 / 2 gives 600. The class
// and its constructor are looked up once and serve both eye transforms, which are stored before
// the runtime is initialised.
TEST_F(StartUp, vrInitRunsItsStepsInOrderWithTheContextAtTheHalvesOfTheOddPanelResolution)
{
    setProfile({2161, 1201}, {1200, 1400}, {1100, 1300});
    // Must exist before vrInit is called, since it gathers the events as they happen.
    Timeline timeline(host);

    host.vrInit(100);

    EXPECT_EQ(timeline.events(), (std::vector<std::string>{
                                     "jni FindClass NET/zarnik/scape/Transform",
                                     "jni GetMethodID <init>",
                                     "jni NewObjectV <init>",
                                     "jni GetStaticFieldID leftEyeTransform",
                                     "jni SetStaticObjectField leftEyeTransform",
                                     "jni NewObjectV <init>",
                                     "jni GetStaticFieldID rightEyeTransform",
                                     "jni SetStaticObjectField rightEyeTransform",
                                     "sim ovr_Initialize",
                                     "window Tarnwick created",
                                     "sim ovr_Create",
                                     "sim ovr_GetHmdDesc",
                                     "window Tarnwick client 1080x600",
                                     "window Tarnwick destroyed",
                                     "sim ovr_GetFovTextureSize eye=0",
                                     "sim ovr_CreateTextureSwapChainGL 1200x1400",
                                     "sim ovr_GetFovTextureSize eye=1",
                                     "sim ovr_CreateTextureSwapChainGL 1100x1300",
                                     "gl glBindFramebuffer(0x8ca8, 0)",
                                     "gl wglSwapIntervalEXT(0)",
                                     "sim ovr_SetTrackingOriginType origin=1",
                                     "sim ovr_RecenterTrackingOrigin",
                                 }));
    EXPECT_EQ(timeline.windowInstance, GetModuleHandleW(nullptr));
}

TEST_F(StartUp, vrInitPassesEachRuntimeStepItsFixedParametersAndKeepsTheSession)
{
    host.vrInit(100);

    SimHmdSessionInfo session;
    // Read after vrInit has returned, so the origin type compared at the end is the one the
    // session was left with.
    ASSERT_TRUE(simhmd_GetLatestSession(&session));
    EXPECT_EQ(vrBridgeState.hmdSession, session.session);
    ovrGraphicsLuid dxgiLuid;
    simhmd_GetDxgiAdapterLuid(&dxgiLuid);
    // The LUID is an opaque block of bytes with no comparison operator, hence memcmp.
    EXPECT_EQ(memcmp(&vrBridgeState.adapterLuid, &dxgiLuid, sizeof dxgiLuid), 0);

    const std::vector<SimHmdCall> initialize = callsOf(SIMHMD_ovr_Initialize);
    ASSERT_EQ(initialize.size(), 1u);
    EXPECT_EQ(initialize[0].initFlags, 0x64u);
    EXPECT_EQ(initialize[0].requestedMinorVersion, 19u);

    SimHmdProfile profile;
    simhmd_GetProfile(&profile);
    const std::vector<SimHmdCall> sizes = callsOf(SIMHMD_ovr_GetFovTextureSize);
    ASSERT_EQ(sizes.size(), 2u);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE("eye " + std::to_string(eye));
        EXPECT_EQ(sizes[eye].session, session.session);
        EXPECT_EQ(sizes[eye].eye, eye);
        // Exact float comparison is intended here: the runtime's default field of view has to be
        // handed back to it unchanged, with no arithmetic in between.
        EXPECT_EQ(sizes[eye].fov.UpTan, profile.defaultEyeFov[eye].UpTan);
        EXPECT_EQ(sizes[eye].fov.DownTan, profile.defaultEyeFov[eye].DownTan);
        EXPECT_EQ(sizes[eye].fov.LeftTan, profile.defaultEyeFov[eye].LeftTan);
        EXPECT_EQ(sizes[eye].fov.RightTan, profile.defaultEyeFov[eye].RightTan);
        EXPECT_EQ(sizes[eye].pixelsPerDisplayPixel, 1.0f);
    }

    const std::vector<SimHmdCall> origin = callsOf(SIMHMD_ovr_SetTrackingOriginType);
    const std::vector<SimHmdCall> recentre = callsOf(SIMHMD_ovr_RecenterTrackingOrigin);
    ASSERT_EQ(origin.size(), 1u);
    ASSERT_EQ(recentre.size(), 1u);
    EXPECT_EQ(origin[0].session, session.session);
    EXPECT_EQ(origin[0].originType, ovrTrackingOrigin_FloorLevel);
    EXPECT_EQ(recentre[0].session, session.session);
    EXPECT_EQ(session.originType, ovrTrackingOrigin_FloorLevel);
}

// The four dimensions all differ, so swapped eyes or a width taken for a height cannot pass. The
// size is checked in four places: the target's own fields, the live swap chain, the chain's
// description and the depth texture as GL reports it.
TEST_F(StartUp, eachEyesTargetsTakeTheTextureSizeTheRuntimeGaveForThatEye)
{
    setProfile({2160, 1200}, {1200, 1400}, {1100, 1300});
    host.vrInit(100);

    const ovrSizei expected[2] = {{1200, 1400}, {1100, 1300}};
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE("eye " + std::to_string(eye));
        const EyeColorTarget* target = vrBridgeState.eyeColorTargets[eye].get();
        const EyeDepthBuffer* depth = vrBridgeState.eyeDepthBuffers[eye].get();
        ASSERT_NE(target, nullptr);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(target->width, expected[eye].w);
        EXPECT_EQ(target->height, expected[eye].h);
        SimHmdSwapChainInfo chain;
        ASSERT_TRUE(simhmd_GetSwapChainInfo(static_cast<ovrTextureSwapChain>(target->swapChain), &chain));
        EXPECT_TRUE(chain.alive);
        EXPECT_EQ(chain.desc.Width, expected[eye].w);
        EXPECT_EQ(chain.desc.Height, expected[eye].h);

        // Starting from zero makes a query that writes nothing fail the comparison. The queries
        // need a current GL context, which vrInit leaves behind on this thread.
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, depth->texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, expected[eye].w);
        EXPECT_EQ(height, expected[eye].h);
    }
}

// Session creation failing ends vrInit early, so these cases need no GL context.
class FailedSessionCreation : public StartUp {
protected:
    // The failure is queued after the base class has reset the simulated runtime, so that the
    // reset cannot discard it. It applies to the next creation only; a test that calls vrInit
    // again has to queue another.
    void SetUp() override
    {
        StartUp::SetUp();
        simhmd_FailNextCreate(ovrError_NoHmd, "No HMD connected.");
    }
};

// The scale must be in the bridge state by the time of the first call into the host, and must
// still be there when vrInit has failed. Zero, a negative value and the largest jint go through
// without clamping; a double holds each of them exactly.
TEST_F(FailedSessionCreation, stillStoresTheScaleUnchangedBeforeTheHostIsTouched)
{
    for (jint scale : {100, 1, 0, -5, 2147483647}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        simhmd_FailNextCreate(ovrError_NoHmd, "No HMD connected.");
        // A value that is none of the scales, so a scale stored too late, or not at all, shows up
        // as 12345.
        vrBridgeState.unitScale = 12345.0;
        double scaleAtFirstHostCall = 0.0;
        host.setHostCallHook([&](const jnihost::HostCall& call) {
            // Zero means nothing recorded yet. With scale 0 the hook goes on recording at later
            // calls, but a late store would still be caught, because the first call would have
            // recorded 12345.
            if (scaleAtFirstHostCall == 0.0)
                scaleAtFirstHostCall = vrBridgeState.unitScale;
        });
        host.vrInit(scale);
        // The hook holds references to locals of this loop pass, so it has to be removed before
        // they go out of scope.
        host.setHostCallHook(nullptr);
        EXPECT_EQ(scaleAtFirstHostCall, static_cast<double>(scale));
        EXPECT_EQ(vrBridgeState.unitScale, static_cast<double>(scale));
    }
}

// Both fields first hold the same older object, so a field that vrInit left alone would be
// noticed. The constructor calls are in order: the first object belongs to the left eye, the
// second to the right.
TEST_F(FailedSessionCreation, stillGivesTheHostTwoFreshEyeTransforms)
{
    const jnihost::ObjectId earlier = host.newTransform();
    host.setStaticObject("leftEyeTransform", earlier);
    host.setStaticObject("rightEyeTransform", earlier);

    host.vrInit(100);

    std::vector<jnihost::ObjectId> made;
    for (const jnihost::HostCall& call : host.hostCalls())
        if (call.method == "<init>")
            made.push_back(call.target);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(host.staticObject("leftEyeTransform"), made[0]);
    EXPECT_EQ(host.staticObject("rightEyeTransform"), made[1]);
    EXPECT_NE(made[0], made[1]);
    EXPECT_NE(made[0], earlier);
}

// The name becomes the suffix of the test's name, for which GoogleTest accepts only letters,
// digits and underscores.
struct ErrorTextCase {
    const char* name;
    size_t textLength;
};

// Derives from StartUp and not from FailedSessionCreation, because the test queues its own failure
// with two different error codes.
class SessionCreationErrorText : public StartUp, public ::testing::WithParamInterface<ErrorTextCase> { };

// The runtime's text is at most 511 characters: with "Unable to create OVR session!
// -1007 -1006: " (43) the message always fits the 611 it can hold, whole.
INSTANTIATE_TEST_SUITE_P(Lengths, SessionCreationErrorText,
                         ::testing::Values(ErrorTextCase{"short", 17},
                                           ErrorTextCase{"theRuntimesLongest", OVR_ERROR_STRING_SIZE - 1}),
                         [](const ::testing::TestParamInfo<ErrorTextCase>& info) { return info.param.name; });

TEST_P(SessionCreationErrorText, becomesARuntimeExceptionWithTheWholeTextAndVrInitStopsThere)
{
    std::string text;
    // Repeats the alphabet so that a cut, lost or doubled character changes the text: length 17
    // gives a to q, and in the long case index 26 starts again at a.
    for (size_t i = 0; i < GetParam().textLength; ++i)
        text += static_cast<char>('a' + i % 26);
    // ovr_Create's result first, then the last error's own code.
    simhmd_FailNextCreateWithErrorCode(ovrError_NoHmd, ovrError_ServiceError, text.c_str());
    Timeline timeline(host);

    host.vrInit(100);

    // With the longest text this is 43 + 511 = 554 characters, and the comparison is for the full
    // string, so truncation anywhere fails.
    const std::string expected = "Unable to create OVR session! -1007 -1006: " + text;
    ASSERT_TRUE(host.pendingException().has_value());
    EXPECT_EQ(host.pendingException()->className, "java/lang/RuntimeException");
    EXPECT_EQ(host.pendingException()->message, expected);

    std::vector<std::string> events = timeline.events();
    ASSERT_GE(events.size(), 4u);
    // Only the tail matters here. ThrowNew being the very last event shows that vrInit returned
    // without creating targets or touching the tracking origin.
    EXPECT_EQ(std::vector<std::string>(events.end() - 4, events.end()),
              (std::vector<std::string>{"sim ovr_Create", "jni FindClass java/lang/RuntimeException",
                                        "sim ovr_GetLastErrorInfo", "jni ThrowNew java/lang/RuntimeException"}));
    // Nothing is undone: the runtime stays initialised, the window open and hidden.
    EXPECT_TRUE(simhmd_IsInitialized());
    EXPECT_EQ(simhmd_GetLiveSessionCount(), 0u);
    ASSERT_TRUE(IsWindow(glWindow.window));
    EXPECT_FALSE(IsWindowVisible(glWindow.window));
    wchar_t title[32] = {};
    GetWindowTextW(glWindow.window, title, 32);
    EXPECT_STREQ(title, L"Tarnwick (GL)");
}

// The host contract leaves failed look-ups open; a JVM must never see a JNI call
// made with an exception pending, and the exception the host sees is its own.
TEST_F(FailedSessionCreation, afterAHostExceptionInTheEyeTransformsMakesNoFurtherJniCall)
{
    // Constructor call 1 makes the left eye's transform and call 2 the right eye's, so the
    // exception is pending either before or after the first one is complete.
    for (int failingConstructor : {1, 2}) {
        SCOPED_TRACE("constructor call " + std::to_string(failingConstructor));
        simhmd_FailNextCreate(ovrError_NoHmd, "No HMD connected.");
        host.clearRecords();
        host.injectFault("<init>", jnihost::Fault::Throw, failingConstructor);

        host.vrInit(100);
        host.clearFaults();

        ASSERT_TRUE(host.pendingException().has_value());
        // The injected message has to survive. The session creation fails as well, but throwing
        // its own exception would be a JNI call with one already pending.
        EXPECT_EQ(host.pendingException()->message, "injected fault in <init>");
        EXPECT_EQ(host.violationReport(), "");
        // A pending Java exception stops the JNI calls, not the calls to the runtime, so session
        // creation is still attempted once.
        EXPECT_EQ(callsOf(SIMHMD_ovr_Create).size(), 1u) << "vrInit went on to the runtime";
        // Without this the second pass would count the first pass's ovr_Create too and find two.
        simhmd_ClearCalls();
    }
}

TEST_F(StartUp, vrDestroyEndsTheSessionAndShutsTheRuntimeDownAndDoesNothingElse)
{
    host.vrInit(100);
    // Session, context and target pointers are noted before vrDestroy for comparison afterwards.
    // The target pointers are borrowed; the bridge state remains the owner.
    const ovrSession session = static_cast<ovrSession>(vrBridgeState.hmdSession);
    const HGLRC context = wglGetCurrentContext();
    EyeColorTarget* const targets[2] = {vrBridgeState.eyeColorTargets[0].get(), vrBridgeState.eyeColorTargets[1].get()};
    simhmd_ClearCalls();
    host.clearRecords();

    host.vrDestroy();

    const std::vector<SimHmdCall> calls = simCalls();
    // Exactly two calls, with the session destroyed before the runtime is shut down. The swap
    // chains get no destroy call of their own.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].id, SIMHMD_ovr_Destroy);
    EXPECT_EQ(calls[0].session, session);
    EXPECT_EQ(calls[1].id, SIMHMD_ovr_Shutdown);
    EXPECT_TRUE(host.jniCalls().empty());
    EXPECT_FALSE(simhmd_IsInitialized());
    EXPECT_EQ(wglGetCurrentContext(), context) << "the GL context lives until the library is unloaded";
    // The same addresses as before show that vrDestroy neither released nor replaced the eye
    // targets.
    EXPECT_EQ(vrBridgeState.eyeColorTargets[0].get(), targets[0]);
    EXPECT_EQ(vrBridgeState.eyeColorTargets[1].get(), targets[1]);
}

// WGL_EXT_swap_control is not guaranteed. The table is loaded once per process and
// keeps its entries across vrInit calls, so taking the entry out after a first
// vrInit stands for a driver without it.
TEST_F(StartUp, vrInitWithoutTheSwapIntervalEntrySkipsOnlyThatCall)
{
    host.vrInit(100);
    host.vrDestroy();
    auto swapInterval = glWindow.functionTable.wglSwapIntervalEXT;
    // Checked before the entry is cleared, so a driver without the extension stops the test with
    // the table untouched.
    ASSERT_NE(swapInterval, nullptr) << "this driver has no WGL_EXT_swap_control to take away";
    glWindow.functionTable.wglSwapIntervalEXT = nullptr;
    Timeline timeline(host);

    host.vrInit(100);

    // Restored before the assertions: a failing ASSERT returns from the test at once, and the null
    // entry would then stay for every later test in the process.
    glWindow.functionTable.wglSwapIntervalEXT = swapInterval;
    std::vector<std::string> events = timeline.events();
    ASSERT_GE(events.size(), 3u);
    // With the entry present, the swap interval call sits between the framebuffer bind and the
    // tracking origin. Here these two follow each other directly, so the steps after the skipped
    // call still run.
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"gl glBindFramebuffer(0x8ca8, 0)", "sim ovr_SetTrackingOriginType origin=1",
                                        "sim ovr_RecenterTrackingOrigin"}));
}

} // namespace
