#include "sample_host.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "clock.h"
#include "simhmd_control.h"

namespace demo {

SampleHost::SampleHost(const SessionOptions& options) : options_(options)
{
    const int w = options.eyeWidth, h = options.eyeHeight;
    left_ = std::make_unique<HostEyeWindow>(L"ZarnikVR sample host: left eye", 0, 0, w, h);
    right_ = std::make_unique<HostEyeWindow>(L"ZarnikVR sample host: right eye", w + 16, 0, w, h);
    java_.loadLibrary(options.libraryPath);
    java_.setStaticInt("leftHWND", left_->hostHandle());
    java_.setStaticInt("rightHWND", right_->hostHandle());

    java_.setHostCallHook([this](const jnihost::HostCall& call) {
        if (call.method == "quitVR") {
            if (!result_.quitSeen)
                result_.quitSeenAtFrame = result_.framesRun;
            result_.quitSeen = true;
            quitRequested_ = true;
        } else if (call.method == "movePilotBy" && call.args.size() == 4) {
            result_.movePilotByCalls += 1;
            for (int i = 0; i < 4; ++i)
                result_.movedTotal[i] += call.args[i];
            result_.pilot.moveBy(call.args[0], call.args[1], call.args[2], call.args[3]);
        }
    });
}

SampleHost::~SampleHost() { java_.setHostCallHook(nullptr); }

void SampleHost::drawEye(HostEyeWindow& window, const char* transformField)
{
    const jnihost::TransformMatrix* eye = java_.staticTransform(transformField);
    if (!eye)
        return;
    drawSampleWorld(window.backBuffer(), window.width(), window.height(), eyeInWorld(*eye, result_.pilot));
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
    for (int frame = 0; !quitRequested_ && frame <= lastFrame; ++frame) {
        script.beforeFrame(frame);
        const LARGE_INTEGER t0 = now();
        java_.getEyeTransforms();
        const LARGE_INTEGER t1 = now();
        drawEye(*left_, "leftEyeTransform");
        drawEye(*right_, "rightEyeTransform");
        const LARGE_INTEGER t2 = now();
        java_.submitFrame();
        const LARGE_INTEGER t3 = now();

        result_.framesRun += 1;
        result_.getEyeTransformsMs.push_back(millisecondsBetween(t0, t1));
        result_.submitFrameMs.push_back(millisecondsBetween(t2, t3));
        const std::string violations = java_.violationReport();
        if (!violations.empty() && result_.violations.size() < 4000)
            result_.violations += violations + "\n";
        // The host's records grow with every call.
        java_.clearRecords();
        pumpMessages();
        if (afterFrame)
            afterFrame({frame, script.phaseAt(frame), result_.getEyeTransformsMs.back(), result_.submitFrameMs.back()});
    }

    java_.vrDestroy();
    result_.runtimeShutDown = !simhmd_IsInitialized();
    result_.violations += java_.violationReport();
    return result_;
}

std::wstring besideThisProgram(const std::wstring& fileName)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + fileName;
}

} // namespace demo
