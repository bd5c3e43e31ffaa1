// The host ids of getEyeTransforms and locomotion are looked up at the step that
// first needs them, once for the life of the module, and never again. A program of
// its own, so that its first frame is the module's first call.
#include <algorithm>

#include <gmock/gmock.h>

#include "tests/bridge/tracking_fixture.h"

using ::testing::ElementsAre;

namespace tracking {
namespace {

// A class lookup carries no name, so its class name is printed instead: "FindClass
// NET/zarnik/scape/Transform". A failed lookup gains a suffix, so it can't match an expected line
// that lacks one.
std::vector<std::string> describe(const std::vector<jnihost::Lookup>& lookups)
{
    std::vector<std::string> text;
    for (const jnihost::Lookup& l : lookups)
        text.push_back(l.function + " " + (l.name.empty() ? l.className : l.name + " " + l.descriptor) +
                       (l.found ? "" : " (not found)"));
    return text;
}

int globalRefs(const std::vector<jnihost::JniCall>& calls)
{
    int count = 0;
    for (const jnihost::JniCall& call : calls)
        count += call.function == "NewGlobalRef";
    return count;
}

TEST_F(TrackingFrameTest, hostIdsAreLookedUpWhereFirstNeededAndNeverAgainAcross1000Frames)
{
    runFrame();
    EXPECT_THAT(describe(lookups()), ElementsAre("GetStaticFieldID leftHWND I", "GetStaticFieldID rightHWND I",
                                                 "FindClass NET/zarnik/scape/Transform",
                                                 "GetMethodID makeIdentity ()LNET/zarnik/scape/Transform;",
                                                 "GetMethodID moveTo (FFF)LNET/zarnik/scape/Transform;",
                                                 "GetMethodID spin (FFFF)LNET/zarnik/scape/Transform;",
                                                 "GetStaticFieldID leftEyeTransform LNET/zarnik/scape/Transform;",
                                                 "GetStaticFieldID rightEyeTransform LNET/zarnik/scape/Transform;"));
    // Each cached class is pinned once. A third reference would mean that a class was pinned
    // again.
    EXPECT_EQ(globalRefs(jniCalls()), 2) << "the VR class and the Transform class";
    // The class reference comes before any other recorded JNI call of the frame, exception checks
    // aside.
    ASSERT_EQ(jniCalls().front().function, "NewGlobalRef");

    // Focus with Enter held reaches locomotion for the first time, so its method is the one new
    // id.
    setStatus(false, false, true);
    setButtons(ovrButton_Enter);
    runFrame();
    EXPECT_THAT(describe(lookups()), ElementsAre("GetStaticMethodID movePilotBy (FFFF)V"));

    setStatus(true, false, false);
    runFrame();
    EXPECT_THAT(describe(lookups()), ElementsAre("GetStaticMethodID quitVR ()V"));

    // Every kind of frame again, many times.
    size_t lookupsBefore = host.lookups().size();
    // Plain totals serve here because the loop calls the host directly, without runFrame moving
    // the marks.
    size_t jniBefore = host.jniCalls().size();
    for (int frame = 0; frame < 1000; ++frame) {
        // Quit falls on frames 9, 19, ... 999, which is 100 of them. Focus is on even frames and
        // Enter on multiples of 3, so locomotion runs on multiples of 6 and never meets a quit.
        setStatus(frame % 10 == 9, frame % 7 == 0, frame % 2 == 0);
        setButtons(frame % 3 == 0 ? ovrButton_Enter : 0);
        host.getEyeTransforms();
        // getEyeTransforms leaves the index alone, so the loop advances it.
        ++vrBridgeState.frameIndex;
    }
    EXPECT_EQ(host.lookups().size(), lookupsBefore);
    const std::vector<jnihost::JniCall> later(host.jniCalls().begin() + jniBefore, host.jniCalls().end());
    EXPECT_EQ(globalRefs(later), 0);
    // Counted over the whole log: one quit from the single frame above and 100 from the loop.
    EXPECT_EQ(std::count_if(host.hostCalls().begin(), host.hostCalls().end(),
                            [](const jnihost::HostCall& c) { return c.method == "quitVR"; }),
              1 + 100);
}

} // namespace
} // namespace tracking
