// Shared fixture of the tests that drive the simulated OpenXR runtime through the
// Khronos loader and the core-validation layer: a GL window and context of the
// test's own, the steps of a correct session, and the check that the layer wrote
// nothing during the test.
#pragma once

#include <windows.h>
// openxr_platform.h names IUnknown, which WIN32_LEAN_AND_MEAN leaves out.
#include <unknwn.h>

#include <GL/gl.h>

#define XR_USE_PLATFORM_WIN32
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simxr/simxr_control.h"

// The core-validation layer's findings (its own debug notes left out) written to
// XR_CORE_VALIDATION_FILE_NAME since begin(); "" when it reported nothing. A test
// of the product library, which reaches the layer through its own loader, uses it
// as OpenXrTest does.
class ValidationFindings {
public:
    void begin();
    // Set: the test runs with the layer, and its file is named.
    bool enabled() const;
    std::string since() const;
    const std::string& file() const { return file_; }

private:
    std::string file_;
    long start_ = 0;
};

class OpenXrTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    XrResult createInstance(XrVersion apiVersion, bool localFloorExtension = false);
    void getSystem();
    void queryGraphicsRequirements();
    XrResult createSession();
    // Polls every queued event; returns the session states seen, in order.
    std::vector<XrSessionState> pollStates();
    // Instance, system, requirements, session, READY and begin, the polled states
    // up to FOCUSED, a LOCAL_FLOOR space and one swapchain per eye.
    void startRunningSession();
    XrSwapchain makeSwapchain(int64_t format = 0x8C43 /* GL_SRGB8_ALPHA8 */);
    // Acquire, wait, fill with `rgba` (one texel repeated), release.
    void fillImage(XrSwapchain swapchain, const unsigned char rgba[4]);
    XrCompositionLayerProjectionView projectionView(int eye, XrSwapchain swapchain) const;
    XrResult endFrameWithLayer(XrTime displayTime, XrCompositionLayerProjectionView views[2]);
    void destroyAll();
    // The violations the runtime recorded since SetUp, one line each.
    std::string violations() const;

    XrInstance instance = XR_NULL_HANDLE;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    XrSession session = XR_NULL_HANDLE;
    XrSpace floor = XR_NULL_HANDLE;
    XrSwapchain eyes[2] = {XR_NULL_HANDLE, XR_NULL_HANDLE};
    XrView located[2] = {{XR_TYPE_VIEW}, {XR_TYPE_VIEW}};
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    // A test of rule breaks the layer also reports sets this.
    bool validationMessagesExpected = false;

private:
    ValidationFindings validation;
};
