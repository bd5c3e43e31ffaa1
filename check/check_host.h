// The check's Java host: the host kit's sample world in two eye windows, driving
// ZarnikVR.dll through its own JNI host exactly as the Java reference host does, and
// nothing of the simulated headset's control: it runs against whatever runtime
// the library finds. Each eye window shows the sample world from its transform and
// the eye's name; Enter held on the controller moves the pilot (movePilotBy).
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "hostkit/host_calls.h"
#include "hostkit/host_eye_window.h"
#include "jnihost/java_host.h"

namespace check {

// One frame's cost, in milliseconds.
struct FrameTimes {
    double getEyeTransforms;
    double submitFrame;
    double queuedGlWork; // glFinish right after submitFrame: the GL work it left queued
    double total() const { return getEyeTransforms + submitFrame + queuedGlWork; }
};

class CheckHost {
public:
    // Makes the eye windows and loads the library; throws std::runtime_error (or
    // jnihost::LoadError) with a reason a user can act on.
    CheckHost(const std::wstring& libraryPath, int eyeWidth, int eyeHeight);
    ~CheckHost();

    // vrInit(100); the Java exception it left pending, if any.
    std::optional<jnihost::JavaException> vrInit();
    // One frame: getEyeTransforms, both eyes drawn, submitFrame. Each step arms the
    // watchdog.
    FrameTimes frame();
    void vrDestroy();

    bool quitRequested() const { return calls_.quitRequested(); }
    int quitFrame() const { return calls_.quitFrame(); } // the frame in which quitVR came; -1 before
    int frames() const { return calls_.frames(); }
    const hostkit::PilotMoves& pilotMoves() const { return calls_.pilotMoves(); }
    // JNI misuse the host has seen, one line each; "" when none.
    const std::string& violations() const { return violations_; }

private:
    void drawEye(hostkit::HostEyeWindow& window, const char* transformField, const char* label);
    void collectViolations();

    jnihost::JavaHost java_;
    hostkit::HostCalls calls_{java_};
    std::unique_ptr<hostkit::HostEyeWindow> left_, right_;
    HFONT labelFont_ = nullptr;
    std::string violations_;
};

} // namespace check
