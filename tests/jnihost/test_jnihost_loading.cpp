// loadLibrary binds each native as a 32-bit JVM does: the stdcall-decorated
// export first, then the plain one, and fails loudly when neither exists.
#include "jnihost/java_host.h"

#include <gtest/gtest.h>

using jnihost::JavaHost;

namespace {

// Every fake native overwrites leftHWND, so the field has to be read after each call and before
// the next. The scale of 7 makes vrInit's mark 1007 or 2007, while the other three marks are
// fixed.
std::vector<jint> marksOfAllFourNatives(JavaHost& host)
{
    std::vector<jint> marks;
    host.vrInit(7);
    marks.push_back(host.staticInt("leftHWND"));
    host.vrDestroy();
    marks.push_back(host.staticInt("leftHWND"));
    host.getEyeTransforms();
    marks.push_back(host.staticInt("leftHWND"));
    host.submitFrame();
    marks.push_back(host.staticInt("leftHWND"));
    return marks;
}

} // namespace

TEST(LoadLibrary, prefersTheDecoratedExports)
{
    JavaHost host;
    host.loadLibrary(L"jnihost_fake_both.dll");
    // A host that took the plain export for even one native would put a number in the 2000s at
    // that native's place.
    EXPECT_EQ(marksOfAllFourNatives(host), (std::vector<jint>{1007, 1001, 1002, 1003}));
    EXPECT_EQ(host.violationReport(), "");
}

TEST(LoadLibrary, fallsBackToThePlainExports)
{
    JavaHost host;
    host.loadLibrary(L"jnihost_fake_plain.dll");
    EXPECT_EQ(marksOfAllFourNatives(host), (std::vector<jint>{2007, 2001, 2002, 2003}));
    EXPECT_EQ(host.violationReport(), "");
}

TEST(LoadLibrary, failsNamingTheNativeThatIsMissingUnderBothNames)
{
    JavaHost host;
    try {
        host.loadLibrary(L"jnihost_fake_partial.dll");
        // FAIL records the failure and returns from the test, so the handler below runs only for a
        // LoadError from loadLibrary.
        FAIL() << "loadLibrary accepted a library without submitFrame";
    } catch (const jnihost::LoadError& e) {
        // The 8 is the stdcall argument size in bytes: two 4-byte pointers, JNIEnv* and jclass.
        EXPECT_STREQ(e.what(), "jnihost_fake_partial.dll exports neither "
                               "_Java_NET_zarnik_console_VR_submitFrame@8 nor "
                               "Java_NET_zarnik_console_VR_submitFrame");
    }
}

TEST(LoadLibrary, failsNamingALibraryThatCannotBeLoaded)
{
    JavaHost host;
    EXPECT_THROW(host.loadLibrary(L"jnihost_no_such_library.dll"), jnihost::LoadError);
}

TEST(Natives, thatAreNotBoundCannotBeCalled)
{
    JavaHost host;
    // Neither loadLibrary nor bindNatives has run on this host, so submitFrame has nothing to
    // call.
    EXPECT_THROW(host.submitFrame(), std::logic_error);
}
