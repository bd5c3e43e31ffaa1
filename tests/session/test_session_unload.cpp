// Freeing the product library: the GL context and the context window are released
// then, and only then (vrDestroy leaves both), and so is what the capture keeps
// when a host unloads without vrDestroy: the capture's workers hold the library
// until they end, a second after their last frame. Each test loads the library
// afresh.
#include <gtest/gtest.h>

#include "tests/support/eye_windows.h"
#include "tests/support/import_hooks.h"
#include "jnihost/java_host.h"
#include "tests/support/message_box_probe.h"
#include "simhmd/simhmd_control.h"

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
    // Without vrDestroy the idle workers end on their own, and the last one frees the
    // library; a bounded wait, far beyond their idle second.
    void unloadWithWorkersRunning()
    {
        EXPECT_EQ(host.violationReport(), "");
        ASSERT_TRUE(FreeLibrary(library));
        for (int waited = 0; waited < 200 && GetModuleHandleW(L"ZarnikVR.dll"); ++waited)
            Sleep(50);
        ASSERT_EQ(GetModuleHandleW(L"ZarnikVR.dll"), nullptr) << "the workers did not let the library go";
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
    const HWND contextWindow = tarnwickWindowOfThisThread();

    unloadWithWorkersRunning();

    const SystemObjectCounts unloaded = systemObjectCounts();
    EXPECT_EQ(unloaded.memoryDcsMade, unloaded.memoryDcsDeleted);
    EXPECT_EQ(unloaded.bitmapsMade, unloaded.objectsDeleted);
    EXPECT_EQ(unloaded.windowDcsGot, unloaded.windowDcsReleased);
    // Unloaded on a worker's thread, the library could not destroy this thread's
    // window: what it leaves must still answer, with no code of the library behind it.
    if (contextWindow && IsWindow(contextWindow)) {
        SendMessageW(contextWindow, WM_NULL, 0, 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

TEST_F(LibraryUnload, withoutVrDestroyTwiceInARowNeitherHangsNorCrashes)
{
    // A host that loads the library again while the first load's workers still
    // hold it: the second load is the same module, and a frame and a free go as before.
    EyeWindow left(0, 700, 400, 300, leftEyePattern);
    EyeWindow right(500, 700, 300, 400, rightEyePattern);
    host.setStaticInt("leftHWND", left.hostHandle());
    host.setStaticInt("rightHWND", right.hostHandle());
    host.vrInit(100);
    host.getEyeTransforms();
    host.submitFrame();
    ASSERT_TRUE(FreeLibrary(library));
    ASSERT_NE(GetModuleHandleW(L"ZarnikVR.dll"), nullptr) << "the workers should still hold the library";

    library = LoadLibraryW(programBesideThisOne(L"ZarnikVR.dll").c_str());
    ASSERT_NE(library, nullptr);

    unloadWithWorkersRunning();
}

} // namespace
