/*
 * Drives the library's natives through the JNI host as a Java program would, with two eye windows
 * to draw in and a clock around each frame's calls. The constructor loads the library and then
 * publishes the window handles in static fields. After that vrInit comes first, because frame ends
 * in glFinish and needs the context vrInit leaves current; vrDestroy comes last. Each of these
 * steps runs under an armed watchdog, and the JNI misuse it caused is then moved into one string
 * that outlives the host's own records.
 */
#include "check/check_host.h"

#include <GL/gl.h>

#include <cstring>

#include "hostkit/clock.h"
#include "check/check_watchdog.h"

namespace check {

namespace {

// Bounds of the per-frame steps: far beyond any frame, short enough that a run
// which stops answering ends soon.
constexpr unsigned frameStepSeconds = 10;
constexpr unsigned vrInitSeconds = 60;
constexpr unsigned vrDestroySeconds = 30;

} // namespace

CheckHost::CheckHost(const std::wstring& libraryPath, int eyeWidth, int eyeHeight)
{
    left_ = std::make_unique<hostkit::HostEyeWindow>(L"ZarnikVR check: left eye", 0, 0, eyeWidth, eyeHeight);
    right_ =
        std::make_unique<hostkit::HostEyeWindow>(L"ZarnikVR check: right eye", eyeWidth + 16, 0, eyeWidth, eyeHeight);
    // The negative height asks for character height without internal leading: 50 pixels for a
    // window 800 high. A null font is tolerated, as drawEye falls back to a stock one.
    labelFont_ = CreateFontW(-eyeHeight / 16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
    java_.loadLibrary(libraryPath);
    java_.setStaticInt("leftHWND", left_->hostHandle());
    java_.setStaticInt("rightHWND", right_->hostHandle());
}

CheckHost::~CheckHost()
{
    if (labelFont_)
        DeleteObject(labelFont_);
}

std::optional<jnihost::JavaException> CheckHost::vrInit()
{
    armWatchdog("vrInit", vrInitSeconds);
    java_.vrInit(100);
    disarmWatchdog();
    collectViolations();
    return java_.pendingException();
}

void CheckHost::drawEye(hostkit::HostEyeWindow& window, const char* transformField, const char* label)
{
    const HDC dc = window.backBuffer();
    // Without a transform the world is not drawn, but the label and the show still happen.
    if (const jnihost::TransformMatrix* eye = java_.staticTransform(transformField))
        hostkit::drawSampleWorld(dc, window.width(), window.height(), hostkit::eyeInWorld(eye->m, calls_.pilot()));
    const HGDIOBJ previousFont =
        SelectObject(dc, labelFont_ ? static_cast<HGDIOBJ>(labelFont_) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOutA(dc, window.width() / 2, window.height() / 8, label, static_cast<int>(std::strlen(label)));
    // Deselecting the label font here lets the destructor delete it, since GDI does not free a
    // font still selected in a DC.
    SelectObject(dc, previousFont);
    window.show();
}

FrameTimes CheckHost::frame()
{
    FrameTimes times;
    armWatchdog("getEyeTransforms", frameStepSeconds);
    const LARGE_INTEGER t0 = hostkit::now();
    java_.getEyeTransforms();
    const LARGE_INTEGER t1 = hostkit::now();
    armWatchdog("drawing the eye windows", frameStepSeconds);
    drawEye(*left_, "leftEyeTransform", "left eye");
    drawEye(*right_, "rightEyeTransform", "right eye");
    armWatchdog("submitFrame", frameStepSeconds);
    // Read after both eyes are drawn, so the drawing between t1 and t2 counts in none of the three
    // times.
    const LARGE_INTEGER t2 = hostkit::now();
    java_.submitFrame();
    const LARGE_INTEGER t3 = hostkit::now();
    // The library's context is current on this thread (vrInit made it so).
    glFinish();
    const LARGE_INTEGER t4 = hostkit::now();
    disarmWatchdog();
    times.getEyeTransforms = hostkit::millisecondsBetween(t0, t1);
    times.submitFrame = hostkit::millisecondsBetween(t2, t3);
    times.queuedGlWork = hostkit::millisecondsBetween(t3, t4);
    calls_.frameDone();
    collectViolations();
    hostkit::pumpMessages();
    return times;
}

void CheckHost::vrDestroy()
{
    armWatchdog("vrDestroy", vrDestroySeconds);
    java_.vrDestroy();
    disarmWatchdog();
    collectViolations();
}

void CheckHost::collectViolations()
{
    const std::string report = java_.violationReport();
    // The length is tested before the append, so the last report goes in whole and may pass 4000;
    // later ones are dropped.
    if (!report.empty() && violations_.size() < 4000)
        violations_ += report + "\n";
    // The host's records grow with every call.
    java_.clearRecords();
}

} // namespace check
