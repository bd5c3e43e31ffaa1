// vrDestroy followed by vrInit, with the natives linked in: a fresh session with
// fresh targets, the frame index going on, no host id looked up again, and the
// earlier session's targets and GL context released so that cycles do not grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gl/eye_render_targets.h"
#include "bridge/vr_bridge_state.h"
#include "tests/support/eye_windows.h"
#include "tests/support/gl_spies.h"
#include "tests/support/import_hooks.h"
#include "tests/support/linked_natives.h"
#include "tests/support/sim_view.h"

namespace {

// googletest runs a global environment's SetUp before the first test, so the spies are in place
// before any vrInit here can fetch its GL functions.
struct SpiesBeforeTheFirstVrInit : ::testing::Environment {
    void SetUp() override { installGlSpies(); }
};
// Initialising this variable is what registers the environment, before main runs. googletest owns
// the object and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const spies =
    ::testing::AddGlobalTestEnvironment(new SpiesBeforeTheFirstVrInit);

// What the natives (linked into this program) delete, with the context current at
// the time: GL names only mean something in the context that made them.
struct Deleted {
    std::vector<std::pair<GLuint, HGLRC>> framebuffers, textures;
    std::vector<HGLRC> contexts;
} deleted;

// Filled by patchImport in the one test that watches deletions; the note functions may run only
// while those patches are in place.
decltype(&glDeleteTextures) realDeleteTextures;
decltype(&wglDeleteContext) realDeleteContext;

void APIENTRY noteDeleteTextures(GLsizei count, const GLuint* names)
{
    // One call can delete several names, so each gets its own record with the context that is
    // current now.
    for (GLsizei i = 0; i < count; ++i)
        deleted.textures.push_back({names[i], wglGetCurrentContext()});
    realDeleteTextures(count, names);
}

BOOL WINAPI noteDeleteContext(HGLRC context)
{
    // Noted before the real call, whatever that call then answers.
    deleted.contexts.push_back(context);
    return realDeleteContext(context);
}

template <typename T>
bool contains(const std::vector<T>& items, const T& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Each test gets new windows and a new host, but vrBridgeState belongs to the linked natives and
// lives on from test to test. Tests therefore compare with values they saved earlier, not with
// fixed handles or a frame index of 0. The host is declared after the windows, so it is destroyed
// before them.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        simhmd_Reset();
        host.bindNatives(linkedNatives());
        host.setStaticInt("leftHWND", left.hostHandle());
        host.setStaticInt("rightHWND", right.hostHandle());
    }
    void TearDown() override
    {
        EXPECT_EQ(host.violationReport(), "");
        // Runs after a failed ASSERT too, so a test that stops early does not leave its session to
        // the next one.
        host.vrDestroy();
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            host.getEyeTransforms();
            host.submitFrame();
        }
    }

    EyeWindow left{0, 700, 320, 240, leftEyePattern};
    EyeWindow right{400, 700, 320, 240, rightEyePattern};
    jnihost::JavaHost host;
};

// Saves the first session's handles and frame index, then checks the second session against them.
// The saved handles are only compared, never used, once vrDestroy has run.
TEST_F(Lifecycle, vrDestroyThenVrInitGivesAFreshSessionAndTargetsAndTheFrameIndexGoesOn)
{
    host.vrInit(100);
    frames(3);
    const ovrSession firstSession = static_cast<ovrSession>(vrBridgeState.hmdSession);
    const VrSwapchain firstChains[2] = {vrBridgeState.eyeColorTargets[0]->swapChain,
                                        vrBridgeState.eyeColorTargets[1]->swapChain};
    // The index the next frame will carry. If it is 3 here, the next frame is submitted as 3 and
    // leaves frameIndex at 4, which is what the end of the test checks.
    const long long reached = vrBridgeState.frameIndex;
    host.vrDestroy();
    // Drops the lookups of the first session, so that the list compared below holds only those of
    // the second vrInit.
    host.clearRecords();

    host.vrInit(100);

    EXPECT_NE(vrBridgeState.hmdSession, firstSession);
    EXPECT_EQ(simhmd_GetLiveSessionCount(), 1u);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const EyeColorTarget* target = vrBridgeState.eyeColorTargets[eye].get();
        EXPECT_EQ(target->session, vrBridgeState.hmdSession);
        EXPECT_NE(target->swapChain, firstChains[eye]);
        SimHmdSwapChainInfo chain;
        // Asks the simulated headset itself, since a handle that differs from the old one could
        // still belong to a destroyed chain.
        ASSERT_TRUE(simhmd_GetSwapChainInfo(static_cast<ovrTextureSwapChain>(target->swapChain), &chain));
        EXPECT_TRUE(chain.alive);
    }
    // vrInit looks its own ids up on every call; the cached ones stay cached.
    std::vector<std::string> lookups;
    // A class lookup has no member name, so the class name stands in for it, as in "FindClass
    // NET/zarnik/scape/Transform".
    for (const jnihost::Lookup& lookup : host.lookups())
        lookups.push_back(lookup.function + " " + (lookup.name.empty() ? lookup.className : lookup.name));
    EXPECT_EQ(lookups,
              (std::vector<std::string>{"FindClass NET/zarnik/scape/Transform", "GetMethodID <init>",
                                        "GetStaticFieldID leftEyeTransform", "GetStaticFieldID rightEyeTransform"}));
    // Without this, the lookups of vrInit would count against the frame that follows.
    host.clearRecords();
    simhmd_ClearFrames();

    frames(1);

    EXPECT_TRUE(host.lookups().empty()) << "a frame of the new session looked a host id up again";
    EXPECT_EQ(vrBridgeState.frameIndex, reached + 1);
    ASSERT_EQ(simhmd_GetFrameCount(), 1u);
    EXPECT_EQ(lastSimFrame().frameIndex, reached);
    EXPECT_EQ(lastSimFrame().anomalies, 0u);
}

// The release is expected from the second vrInit, not from vrDestroy, so the watching starts
// between the two.
TEST_F(Lifecycle, aNewVrInitReleasesTheEarlierTargetsInTheirOwnContextAndThenThatContext)
{
    host.vrInit(100);
    frames(1);
    // The context of the first session is still current on this thread after its frame;
    // vrBridgeState is not asked for it.
    const HGLRC earlierContext = wglGetCurrentContext();
    GLuint earlierFramebuffers[2], earlierDepthTextures[2];
    for (int eye = 0; eye < 2; ++eye) {
        earlierFramebuffers[eye] = vrBridgeState.eyeColorTargets[eye]->framebuffer;
        earlierDepthTextures[eye] = vrBridgeState.eyeDepthBuffers[eye]->texture;
    }
    host.vrDestroy();

    deleted = {};
    // The spy reports each call as text: "glDeleteFramebuffers(5)" yields the name 5, and other
    // calls do not match the format. The import table is no help here, because opengl32.dll does
    // not export this function.
    setGlSpyListener([](const std::string& call) {
        unsigned name = 0;
        if (std::sscanf(call.c_str(), "glDeleteFramebuffers(%u)", &name) == 1)
            deleted.framebuffers.push_back({name, wglGetCurrentContext()});
    });
    // The natives are linked into this program, so the import table to patch is that of the
    // executable itself.
    HMODULE self = GetModuleHandleW(nullptr);
    realDeleteTextures = reinterpret_cast<decltype(realDeleteTextures)>(
        patchImport(self, "opengl32.dll", "glDeleteTextures", reinterpret_cast<void*>(&noteDeleteTextures)));
    realDeleteContext = reinterpret_cast<decltype(realDeleteContext)>(
        patchImport(self, "opengl32.dll", "wglDeleteContext", reinterpret_cast<void*>(&noteDeleteContext)));
    ASSERT_NE(realDeleteTextures, nullptr);
    ASSERT_NE(realDeleteContext, nullptr);

    host.vrInit(100);

    // Putting the originals back keeps TearDown and later tests out of the records.
    patchImport(self, "opengl32.dll", "glDeleteTextures", reinterpret_cast<void*>(realDeleteTextures));
    patchImport(self, "opengl32.dll", "wglDeleteContext", reinterpret_cast<void*>(realDeleteContext));
    setGlSpyListener(nullptr);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        // Name and context must match together: the new context may use the same numbers, so a
        // name deleted while the wrong context is current would not release the earlier object.
        EXPECT_TRUE(contains(deleted.framebuffers, std::make_pair(earlierFramebuffers[eye], earlierContext)));
        EXPECT_TRUE(contains(deleted.textures, std::make_pair(earlierDepthTextures[eye], earlierContext)));
    }
    EXPECT_TRUE(contains(deleted.contexts, earlierContext)) << "the earlier session's GL context is left alive";
    EXPECT_NE(wglGetCurrentContext(), nullptr);
    frames(1);
    EXPECT_EQ(lastSimFrame().anomalies, 0u);
}

// --- clears of what the image no longer covers ------------------------------------------

int colourClears = 0;
decltype(&glClear) realClear;

// Counts every glClear, whatever buffers its mask names.
void APIENTRY noteClear(GLbitfield mask)
{
    ++colourClears;
    realClear(mask);
}

// Counts glClear over two stretches of frames: the first gives each texture of the chain its first
// image, the second goes round the chain twice more at the same size. Clears made during vrInit
// are left out by the reset before the first stretch.
TEST_F(Lifecycle, onceEachTextureIsClearedAroundASmallerImageFramesOfTheSameSizeClearNothing)
{
    HMODULE self = GetModuleHandleW(nullptr);
    realClear = reinterpret_cast<decltype(realClear)>(
        patchImport(self, "opengl32.dll", "glClear", reinterpret_cast<void*>(&noteClear)));
    ASSERT_NE(realClear, nullptr);
    host.vrInit(100);
    SimHmdSwapChainInfo chain;
    ASSERT_TRUE(
        simhmd_GetSwapChainInfo(static_cast<ovrTextureSwapChain>(vrBridgeState.eyeColorTargets[0]->swapChain), &chain));

    // The windows are smaller than the textures: each texture is cleared around the
    // image the first time it takes one.
    colourClears = 0;
    // The chain hands out its textures in turn, so as many frames as it has textures reach each of
    // them once. With a length of 3 that is 3 frames here and 6 in the second stretch.
    frames(chain.length);
    const int firstClears = colourClears;
    colourClears = 0;
    frames(2 * chain.length);
    const int laterClears = colourClears;
    // Restored before the checks, and before TearDown ends the session.
    patchImport(self, "opengl32.dll", "glClear", reinterpret_cast<void*>(realClear));

    // Also proves that the hook sees the clears; without it, the zero below could mean that
    // nothing was watched.
    EXPECT_GT(firstClears, 0);
    EXPECT_EQ(laterClears, 0) << "frames of an unchanged size cleared again";
}

// --- an unplugged headset ------------------------------------------------------------

enum class Loss { StatusFlag, WaitToBeginFrame, EndFrame };

struct LossCase {
    const char* name;
    Loss loss;
};

// Without this, googletest would print the parameter as raw bytes, including a pointer that
// changes from run to run.
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

// Runs one test for each way the runtime can report a lost display: a flag in the session status,
// or an error result from waiting for a frame or from ending one.
class DisplayLoss : public Lifecycle, public ::testing::WithParamInterface<LossCase> {
protected:
    // Switches only the chosen signal; passing false for lost puts the runtime's normal answer
    // back.
    void loseDisplay(Loss loss, bool lost)
    {
        if (loss == Loss::StatusFlag)
            simhmd_SetStatusFlag(SIMHMD_STATUS_DISPLAY_LOST, lost);
        if (loss == Loss::WaitToBeginFrame)
            simhmd_SetWaitToBeginFrameResult(lost ? ovrError_DisplayLost : ovrSuccess);
        if (loss == Loss::EndFrame)
            simhmd_SetEndFrameResult(lost ? ovrError_DisplayLost : ovrSuccess);
    }

    static size_t begunFrames()
    {
        // The copy is kept in a variable so that begin and end belong to the same vector. It
        // covers the calls since the last simhmd_ClearCalls.
        const std::vector<SimHmdCall> calls = simCalls();
        return std::count_if(calls.begin(), calls.end(),
                             [](const SimHmdCall& call) { return call.id == SIMHMD_ovr_BeginFrame; });
    }

    // Counts since the last clearRecords, so a test must clear the host's records before the
    // stretch it measures.
    size_t quitCalls() const
    {
        return std::count_if(host.hostCalls().begin(), host.hostCalls().end(),
                             [](const jnihost::HostCall& call) { return call.method == "quitVR"; });
    }
};

// Loses the display in a running session, makes the runtime healthy again, and checks that the
// session still asks to quit and begins no frame. Only the vrDestroy and vrInit that follow may
// end that state.
TEST_P(DisplayLoss, isTheRuntimesQuitRequestUntilANewSessionStarts)
{
    const Loss loss = GetParam().loss;
    host.vrInit(100);
    frames(2);
    loseDisplay(loss, true);
    // The flag is seen by the next call; a failed wait or end by the call after it.
    frames(1);
    host.clearRecords();
    // Once lost, the session stays lost: the runtime's answers no longer matter.
    loseDisplay(loss, false);
    simhmd_ClearCalls();

    for (int call = 0; call < 3; ++call) {
        host.getEyeTransforms();
        // Checked before submitFrame and expected to rise by exactly one each round, 1, 2, 3, so
        // the request comes once from getEyeTransforms and submitFrame adds none.
        EXPECT_EQ(quitCalls(), static_cast<size_t>(call + 1)) << "call " << call;
        host.submitFrame();
    }
    EXPECT_EQ(begunFrames(), 0u) << "a frame was begun on a lost display";

    host.vrDestroy();
    host.vrInit(100);
    // What vrDestroy and vrInit did must not count towards the two frames of the new session.
    host.clearRecords();
    simhmd_ClearCalls();
    frames(2);
    EXPECT_EQ(quitCalls(), 0u) << "the new session still counts as lost";
    // Two frames, two begins: this shows that frames really run again, which the absence of quit
    // requests alone would not.
    EXPECT_EQ(begunFrames(), 2u);
}

// The lambda turns the case name into part of the test name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Unplugged, DisplayLoss,
                         ::testing::Values(LossCase{"statusFlag", Loss::StatusFlag},
                                           LossCase{"waitToBeginFrameAnswer", Loss::WaitToBeginFrame},
                                           LossCase{"endFrameAnswer", Loss::EndFrame}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return info.param.name; });

} // namespace
