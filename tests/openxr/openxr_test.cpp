/*
 * Supplies direct OpenXR tests with a GL window, an instance and a session on the simulated
 * runtime, and collects what the validation layer writes meanwhile. SetUp makes the GL context
 * current, because the session is bound to it. startRunningSession then takes the whole path from
 * instance to two swapchains, while the smaller steps can be called alone by tests that need a
 * failure in between. The handles live in the fixture, and destroyAll releases them before the
 * context goes.
 */
#include "tests/openxr/openxr_test.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

std::string validationFile()
{
    // An unset variable gives a null pointer, which must not reach std::string. The empty name
    // used for it is what enabled() tests.
    const char* name = getenv("XR_CORE_VALIDATION_FILE_NAME");
    return name ? name : "";
}

long fileSize(const std::string& name)
{
    FILE* f = fopen(name.c_str(), "rb");
    // A log that does not exist yet counts as empty, so everything written to it later is read
    // from its start.
    if (!f)
        return 0;
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fclose(f);
    return size;
}

// The layer's debug notes (it starts, it is destroyed) are no findings.
std::string findings(const std::string& name, long from)
{
    // Opened in binary, as in fileSize, so that the offset counts the same bytes.
    FILE* f = fopen(name.c_str(), "rb");
    if (!f)
        return "";
    fseek(f, from, SEEK_SET);
    std::string text, line;
    char buffer[1024];
    bool skipping = false;
    while (fgets(buffer, sizeof buffer, f)) {
        line = buffer;
        // A message can run over several lines and only its first starts with a bracket. The lines
        // after it share its fate: those below a debug note are skipped, those below an error are
        // kept.
        if (line[0] == '[')
            skipping = line.find("[VALID_DEBUG |") != std::string::npos;
        if (!skipping)
            text += line;
    }
    fclose(f);
    return text;
}

} // namespace

void ValidationFindings::begin()
{
    file_ = validationFile();
    // Text already in the log from earlier tests lies before this offset and is not blamed on this
    // one. Call it before the first instance is created.
    start_ = fileSize(file_);
}

bool ValidationFindings::enabled() const { return !file_.empty(); }

// The offset does not move, so repeated calls return the whole text since begin().
std::string ValidationFindings::since() const { return file_.empty() ? "" : findings(file_, start_); }

void OpenXrTest::SetUp()
{
    ASSERT_TRUE(simxr_Available()) << "the simulated OpenXR runtime could not be loaded";
    simxr_Reset();
    validation.begin();

    WNDCLASSW wc{};
    // The window keeps one device context for life, which the GL context and the session binding
    // both rely on.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZarnikOpenXrTest";
    // The class outlives the test, so from the second test in a process on this call fails and the
    // existing class serves. The window check below catches a real failure.
    RegisterClassW(&wc);
    window = CreateWindowW(L"ZarnikOpenXrTest", L"OpenXR test", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, wc.hInstance,
                           nullptr);
    ASSERT_NE(window, nullptr);
    dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    // The format must be set before wglCreateContext, and a window accepts it only once, which is
    // why each test makes a new window.
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
}

void OpenXrTest::TearDown()
{
    // Runs while the GL context is still current, since the session and its swapchains use it. The
    // log is read after this, so messages about the destruction count too.
    destroyAll();
    wglMakeCurrent(nullptr, nullptr);
    if (context)
        wglDeleteContext(context);
    if (window)
        DestroyWindow(window);
    if (!validation.enabled()) {
        // Without the log a test would pass with its findings unseen, so the missing variable is
        // itself a failure.
        ADD_FAILURE() << "XR_CORE_VALIDATION_FILE_NAME is not set: the validation layer's findings go unseen";
        return;
    }
    const std::string text = validation.since();
    if (!validationMessagesExpected) {
        EXPECT_EQ(text, "") << "the core-validation layer reported (" << validation.file() << ")";
    }
}

XrResult OpenXrTest::createInstance(XrVersion apiVersion, bool localFloorExtension)
{
    const char* extensions[] = {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_EXT_LOCAL_FLOOR_EXTENSION_NAME};
    XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
    snprintf(info.applicationInfo.applicationName, sizeof info.applicationInfo.applicationName, "zarnik-openxr-test");
    info.applicationInfo.apiVersion = apiVersion;
    // The count alone decides: with 1 the second name in the array is not read.
    info.enabledExtensionCount = localFloorExtension ? 2 : 1;
    info.enabledExtensionNames = extensions;
    return xrCreateInstance(&info, &instance);
}

void OpenXrTest::getSystem()
{
    XrSystemGetInfo info{XR_TYPE_SYSTEM_GET_INFO};
    info.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    ASSERT_EQ(xrGetSystem(instance, &info, &system), XR_SUCCESS);
}

void OpenXrTest::queryGraphicsRequirements()
{
    PFN_xrGetOpenGLGraphicsRequirementsKHR get = nullptr;
    // An extension function has to be fetched through the instance. OpenXR requires this query
    // before xrCreateSession, which otherwise refuses.
    ASSERT_EQ(xrGetInstanceProcAddr(instance, "xrGetOpenGLGraphicsRequirementsKHR",
                                    reinterpret_cast<PFN_xrVoidFunction*>(&get)),
              XR_SUCCESS);
    XrGraphicsRequirementsOpenGLKHR requirements{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    ASSERT_EQ(get(instance, system, &requirements), XR_SUCCESS);
    EXPECT_LE(requirements.minApiVersionSupported, requirements.maxApiVersionSupported);
}

// Returns the result rather than asserting, so that a test can also check a refused session.
XrResult OpenXrTest::createSession()
{
    XrGraphicsBindingOpenGLWin32KHR binding{XR_TYPE_GRAPHICS_BINDING_OPENGL_WIN32_KHR};
    binding.hDC = dc;
    binding.hGLRC = context;
    XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO};
    info.next = &binding;
    info.systemId = system;
    return xrCreateSession(instance, &info, &session);
}

std::vector<XrSessionState> OpenXrTest::pollStates()
{
    std::vector<XrSessionState> states;
    for (;;) {
        // A fresh buffer for each poll: the runtime overwrites the type with that of the event,
        // and it must be the buffer type again on the next call.
        XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
        const XrResult r = xrPollEvent(instance, &event);
        if (r != XR_SUCCESS) {
            EXPECT_EQ(r, XR_EVENT_UNAVAILABLE);
            return states;
        }
        // Other kinds of event are taken from the queue and dropped.
        if (event.type == XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED)
            states.push_back(reinterpret_cast<XrEventDataSessionStateChanged&>(event).state);
    }
}

void OpenXrTest::startRunningSession()
{
    ASSERT_EQ(createInstance(XR_API_VERSION_1_1), XR_SUCCESS);
    // An ASSERT inside a helper leaves only that helper. The wrapper stops this function as well,
    // so later steps do not run on a null handle.
    ASSERT_NO_FATAL_FAILURE(getSystem());
    ASSERT_NO_FATAL_FAILURE(queryGraphicsRequirements());
    ASSERT_EQ(createSession(), XR_SUCCESS);
    // The session may only begin once it is READY. Comparing the whole list also catches states
    // that are missing, extra or out of order.
    ASSERT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_IDLE, XR_SESSION_STATE_READY}));
    XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
    begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    ASSERT_EQ(xrBeginSession(session, &begin), XR_SUCCESS);
    ASSERT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_SYNCHRONIZED, XR_SESSION_STATE_VISIBLE,
                                                         XR_SESSION_STATE_FOCUSED}));
    XrReferenceSpaceCreateInfo space{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    space.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR;
    // The zeroed orientation is no valid rotation; w = 1 makes it the identity.
    space.poseInReferenceSpace.orientation.w = 1;
    ASSERT_EQ(xrCreateReferenceSpace(session, &space, &floor), XR_SUCCESS);
    for (XrSwapchain& eye : eyes)
        eye = makeSwapchain();
}

XrSwapchain OpenXrTest::makeSwapchain(int64_t format)
{
    XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
    info.usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_TRANSFER_DST_BIT;
    info.format = format;
    info.sampleCount = 1;
    // fillImage and projectionView have the same 64 by 48 written in, so the size must change in
    // all three.
    info.width = 64;
    info.height = 48;
    info.faceCount = 1;
    info.arraySize = 1;
    info.mipCount = 1;
    XrSwapchain chain = XR_NULL_HANDLE;
    EXPECT_EQ(xrCreateSwapchain(session, &info, &chain), XR_SUCCESS);
    return chain;
}

void OpenXrTest::fillImage(XrSwapchain swapchain, const unsigned char rgba[4])
{
    uint32_t count = 0;
    ASSERT_EQ(xrEnumerateSwapchainImages(swapchain, 0, &count, nullptr), XR_SUCCESS);
    // Each element needs its type set before the second call fills in the texture names.
    std::vector<XrSwapchainImageOpenGLKHR> images(count, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
    ASSERT_EQ(xrEnumerateSwapchainImages(swapchain, count, &count,
                                         reinterpret_cast<XrSwapchainImageBaseHeader*>(images.data())),
              XR_SUCCESS);
    uint32_t index = 0;
    ASSERT_EQ(xrAcquireSwapchainImage(swapchain, nullptr, &index), XR_SUCCESS);
    XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
    wait.timeout = XR_INFINITE_DURATION;
    // Acquire, wait, write, release is the required order: before the wait ends the runtime may
    // still be reading the image.
    ASSERT_EQ(xrWaitSwapchainImage(swapchain, &wait), XR_SUCCESS);
    std::vector<unsigned char> texels(64 * 48 * 4);
    // Repeats the colour for each texel: byte 5 takes rgba[1], the green of the second texel.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = rgba[i % 4];
    glBindTexture(GL_TEXTURE_2D, images[index].image);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 48, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(xrReleaseSwapchainImage(swapchain, nullptr), XR_SUCCESS);
}

XrCompositionLayerProjectionView OpenXrTest::projectionView(int eye, XrSwapchain swapchain) const
{
    XrCompositionLayerProjectionView view{XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
    // Pose and field of view come from located, which a test has to fill before it builds a view.
    view.pose = located[eye].pose;
    view.fov = located[eye].fov;
    view.subImage.swapchain = swapchain;
    view.subImage.imageRect = {{0, 0}, {64, 48}};
    return view;
}

XrResult OpenXrTest::endFrameWithLayer(XrTime displayTime, XrCompositionLayerProjectionView views[2])
{
    XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    layer.space = floor;
    layer.viewCount = 2;
    layer.views = views;
    // Layer and list live on the stack, which is enough because xrEndFrame reads them during the
    // call. The views array must hold two elements.
    const XrCompositionLayerBaseHeader* layers[] = {reinterpret_cast<XrCompositionLayerBaseHeader*>(&layer)};
    XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
    end.displayTime = displayTime;
    end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    end.layerCount = 1;
    end.layers = layers;
    return xrEndFrame(session, &end);
}

void OpenXrTest::destroyAll()
{
    // Children first, though the parents would take them along.
    for (XrSwapchain& eye : eyes) {
        if (eye != XR_NULL_HANDLE)
            xrDestroySwapchain(eye);
        // Each handle is cleared once destroyed, so a test may call this itself and TearDown can
        // call it again without destroying anything twice.
        eye = XR_NULL_HANDLE;
    }
    if (floor != XR_NULL_HANDLE)
        xrDestroySpace(floor);
    floor = XR_NULL_HANDLE;
    if (session != XR_NULL_HANDLE)
        xrDestroySession(session);
    session = XR_NULL_HANDLE;
    if (instance != XR_NULL_HANDLE)
        xrDestroyInstance(instance);
    instance = XR_NULL_HANDLE;
}

// Gives one line per broken rule, with the function and result code, and an empty text when there
// is none, so a test can compare it with "" and see the details on failure.
std::string OpenXrTest::violations() const
{
    std::string text;
    SimXrViolation v;
    for (unsigned i = 0; simxr_GetViolation(i, &v); ++i)
        text += std::string(v.function) + ": " + v.rule + " (" + std::to_string(v.result) + ")\n";
    return text;
}
