/*
 * Drives the loaded library through one whole session and measures it. The constructor makes the
 * eye windows and stores their handles in the host's static fields; run then plays the script
 * around vrInit, the frame loop and vrDestroy. In each frame the script's input comes first, then
 * getEyeTransforms, then the drawing, which combines the eye matrices with the pilot, and last
 * submitFrame. calls_ supplies the quit request and the pilot's moves, while result_ gathers
 * timings and violations.
 */
#include "demo/sample_host.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "hostkit/clock.h"

namespace demo {

SampleHost::SampleHost(const SessionOptions& options) : options_(options)
{
    const int w = options.eyeWidth, h = options.eyeHeight;
    left_ = std::make_unique<hostkit::HostEyeWindow>(L"ZarnikVR sample host: left eye", 0, 0, w, h);
    right_ = std::make_unique<hostkit::HostEyeWindow>(L"ZarnikVR sample host: right eye", w + 16, 0, w, h);
    java_.loadLibrary(options.libraryPath);
    java_.setStaticInt("leftHWND", left_->hostHandle());
    java_.setStaticInt("rightHWND", right_->hostHandle());
}

void SampleHost::drawEye(hostkit::HostEyeWindow& window, const char* transformField)
{
    const jnihost::TransformMatrix* eye = java_.staticTransform(transformField);
    // Without a transform the window is neither drawn nor shown again, so it keeps its earlier
    // picture.
    if (!eye)
        return;
    hostkit::drawSampleWorld(window.backBuffer(), window.width(), window.height(),
                             hostkit::eyeInWorld(eye->m, calls_.pilot()));
    window.show();
}

SessionResult SampleHost::run(const ScriptedSession& script, const std::function<void(const FrameReport&)>& afterFrame)
{
    script.begin();
    java_.vrInit(100);
    if (auto exception = java_.pendingException())
        throw std::runtime_error("vrInit threw " + exception->className + ": " + exception->message);

    // A run whose quit request never arrives still ends.
    const int lastFrame = script.quitFrame() + 30;
    // The quit request is tested only between frames, so the frame during which it arrives is
    // still drawn and submitted. With quitFrame 24 and no request, the loop ends after frame 54.
    for (int frame = 0; !calls_.quitRequested() && frame <= lastFrame; ++frame) {
        script.beforeFrame(frame);
        const LARGE_INTEGER t0 = hostkit::now();
        java_.getEyeTransforms();
        const LARGE_INTEGER t1 = hostkit::now();
        drawEye(*left_, "leftEyeTransform");
        drawEye(*right_, "rightEyeTransform");
        // Drawing falls between t1 and t2 and so counts towards neither of the two reported times.
        const LARGE_INTEGER t2 = hostkit::now();
        java_.submitFrame();
        const LARGE_INTEGER t3 = hostkit::now();

        calls_.frameDone();
        result_.getEyeTransformsMs.push_back(hostkit::millisecondsBetween(t0, t1));
        result_.submitFrameMs.push_back(hostkit::millisecondsBetween(t2, t3));
        const std::string violations = java_.violationReport();
        // The limit is tested before appending, so a long run stops collecting at about 4000
        // characters but no report is cut in the middle.
        if (!violations.empty() && result_.violations.size() < 4000)
            result_.violations += violations + "\n";
        // The host's records grow with every call.
        java_.clearRecords();
        hostkit::pumpMessages();
        if (afterFrame)
            afterFrame({frame, script.phaseAt(frame), result_.getEyeTransformsMs.back(), result_.submitFrameMs.back()});
    }

    java_.vrDestroy();
    result_.framesRun = calls_.frames();
    result_.quitSeen = calls_.quitRequested();
    result_.quitSeenAtFrame = calls_.quitFrame();
    result_.movePilotByCalls = calls_.pilotMoves().calls;
    std::copy(std::begin(calls_.pilotMoves().total), std::end(calls_.pilotMoves().total), result_.movedTotal);
    result_.pilot = calls_.pilot();
    result_.runtimeShutDown = script.runtimeShutDown();
    // The records were cleared in each frame, so this adds only what came after the last clearing,
    // vrDestroy's calls included.
    result_.violations += java_.violationReport();
    return result_;
}

} // namespace demo
