// loadLibrary binds each native as a JVM of the build's architecture does: a
// 32-bit one the stdcall-decorated export first, then the plain one; a 64-bit one
// the plain one alone. It fails loudly when none that it looks up exists.
#include "jnihost/java_host.h"

#include <gtest/gtest.h>

using jnihost::JavaHost;

namespace {

// Loads small fake DLLs into a JavaHost and tells from the marks they leave which export was bound
// to each native. Every native overwrites the same static field, leftHWND, so it is read after
// each call and before the next. The scale 7 passed to vrInit shows up in the first mark, as 1007
// or 2007. The remaining tests cover failed loads, natives bound by hand and natives not bound at
// all.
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

#if defined(_WIN64)
TEST(LoadLibrary, bindsThePlainExportsAndNeverTheDecoratedOnes)
{
    JavaHost host;
    host.loadLibrary(L"jnihost_fake_both.dll");
    EXPECT_EQ(marksOfAllFourNatives(host), (std::vector<jint>{2007, 2001, 2002, 2003}));
    EXPECT_EQ(host.violationReport(), "");
}
#else
// This library offers both names, so marks in the 1000s prove the order of lookup and not just
// that something was found.
TEST(LoadLibrary, prefersTheDecoratedExports)
{
    JavaHost host;
    host.loadLibrary(L"jnihost_fake_both.dll");
    EXPECT_EQ(marksOfAllFourNatives(host), (std::vector<jint>{1007, 1001, 1002, 1003}));
    EXPECT_EQ(host.violationReport(), "");
}
#endif

// Runs on both architectures; only a 32-bit host has a decorated name to try first.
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
        FAIL() << "loadLibrary accepted a library without submitFrame";
    } catch (const jnihost::LoadError& e) {
#if defined(_WIN64)
        // Its submitFrame has only a decorated name.
        EXPECT_STREQ(e.what(), "jnihost_fake_partial.dll does not export Java_NET_zarnik_console_VR_submitFrame");
#else
        // Two 4-byte arguments, the JNIEnv pointer and the class, make the @8 of the stdcall name.
        EXPECT_STREQ(e.what(), "jnihost_fake_partial.dll exports neither "
                               "_Java_NET_zarnik_console_VR_submitFrame@8 nor "
                               "Java_NET_zarnik_console_VR_submitFrame");
#endif
    }
}

TEST(LoadLibrary, failsNamingALibraryThatCannotBeLoaded)
{
    JavaHost host;
    EXPECT_THROW(host.loadLibrary(L"jnihost_no_such_library.dll"), jnihost::LoadError);
}

#if defined(_WIN64)
TEST(Natives, getTheirJniEnvAndReferencesAbove4GbWhereACutPointerShows)
{
    JavaHost host;
    host.loadLibrary(L"jnihost_fake_plain.dll");
    host.vrInit(7);
    EXPECT_EQ(host.staticInt("leftHWND"), 2007);
    jnihost::Natives natives;
    // Static, so that the lambda can write them without a capture; only a lambda without captures
    // converts to a function pointer.
    static uintptr_t env = 0, vr = 0;
    natives.getEyeTransforms = [](JNIEnv* e, jclass c) {
        env = reinterpret_cast<uintptr_t>(e);
        vr = reinterpret_cast<uintptr_t>(c);
    };
    host.bindNatives(natives);
    host.getEyeTransforms();
    // A value above 0xFFFFFFFF does not survive a cast to 32 bits, so code that cuts a pointer
    // cannot work by luck.
    EXPECT_GT(env, 0xFFFFFFFFu);
    EXPECT_GT(vr, 0xFFFFFFFFu);
}
#endif

// A fresh host has no natives, and the call must throw instead of jumping through an empty
// pointer.
TEST(Natives, thatAreNotBoundCannotBeCalled)
{
    JavaHost host;
    EXPECT_THROW(host.submitFrame(), std::logic_error);
}
