// Freeing the product library: the GL context and the context window are released
// then, and only then (vrDestroy leaves both), and so is what the capture keeps
// when a host unloads without vrDestroy. Each test loads the library afresh.
#include <gtest/gtest.h>

#include "eye_windows.h"
#include "import_hooks.h"
#include "java_host.h"
#include "message_box_probe.h"
#include "simhmd_control.h"

namespace {

BOOL CALLBACK findTarnwickWindow(HWND window, LPARAM found)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (lstrcmpW(name, L"Tarnwick") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND tarnwickWindowOfThisThread()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findTarnwickWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool tarnwickClassRegistered()
{
    WNDCLASSW windowClass;
    return GetClassInfoW(GetModuleHandleW(nullptr), L"Tarnwick", &windowClass) != 0;
}

class LibraryUnload : public ::testing::Test {
protected:
    void SetUp() override
    {
        simhmd_Reset();
        host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
        library = GetModuleHandleW(L"ZarnikVR.dll");
        ASSERT_NE(library, nullptr);
    }
    // The host's load is the only one, so this unloads the library. The host's
    // natives are not called again.
    void unload()
    {
        EXPECT_EQ(host.violationReport(), "");
        ASSERT_TRUE(FreeLibrary(library));
        ASSERT_EQ(GetModuleHandleW(L"ZarnikVR.dll"), nullptr) << "the library is still loaded";
    }

    jnihost::JavaHost host;
    HMODULE library = nullptr;
};

TEST_F(LibraryUnload, releasesTheContextThatVrDestroyLeftCurrent)
{
    host.vrInit(100);
    host.vrDestroy();
    ASSERT_NE(wglGetCurrentContext(), nullptr);

    unload();

    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(tarnwickWindowOfThisThread(), nullptr);
}

TEST_F(LibraryUnload, afterAFailedSessionDestroysTheHiddenWindowAndUnregistersItsClass)
{
    simhmd_FailNextCreate(ovrError_NoHmd, "No HMD connected.");
    host.vrInit(100);
    host.clearPendingException();
    host.vrDestroy();
    const HWND hidden = tarnwickWindowOfThisThread();
    ASSERT_NE(hidden, nullptr);
    ASSERT_FALSE(IsWindowVisible(hidden));

    unload();

    EXPECT_FALSE(IsWindow(hidden));
    EXPECT_FALSE(tarnwickClassRegistered());
}

TEST_F(LibraryUnload, withoutVrDestroyReleasesTheMemoryDcsAndDibSectionsTheCaptureKept)
{
    ASSERT_TRUE(watchSystemObjects(library));
    EyeWindow left(0, 700, 400, 300, leftEyePattern);
    EyeWindow right(500, 700, 300, 400, rightEyePattern);
    host.setStaticInt("leftHWND", left.hostHandle());
    host.setStaticInt("rightHWND", right.hostHandle());
    host.vrInit(100);
    host.getEyeTransforms();
    host.submitFrame();
    const SystemObjectCounts running = systemObjectCounts();
    ASSERT_EQ(running.memoryDcsMade - running.memoryDcsDeleted, 2);
    ASSERT_EQ(running.dibSectionsMade, 2);

    unload();

    const SystemObjectCounts unloaded = systemObjectCounts();
    EXPECT_EQ(unloaded.memoryDcsMade, unloaded.memoryDcsDeleted);
    EXPECT_EQ(unloaded.bitmapsMade, unloaded.objectsDeleted);
}

} // namespace
