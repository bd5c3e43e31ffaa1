// The sample host: plays the Java host of NET.zarnik.console.VR through the JNI
// host, with the real ZarnikVR.dll loaded the way a JVM loads it. It keeps two
// eye windows and a pilot, draws its own world into the windows with GDI from
// the eye transforms, and runs the frame loop of the Java reference host:
//
//   vrInit(100);
//   while (!quitRequested) { getEyeTransforms(); draw both eyes; submitFrame(); }
//   vrDestroy();
//
// quitVR (called from getEyeTransforms) ends the loop after the frame in hand,
// as the Java host's interrupted thread does; movePilotBy moves the pilot.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/host_calls.h"
#include "hostkit/host_eye_window.h"
#include "jnihost/java_host.h"
#include "hostkit/sample_world.h"
#include "demo/scripted_session.h"
#include "instrumentation/frame_statistics.h"

namespace demo {

struct SessionOptions {
    std::wstring libraryPath; // ZarnikVR.dll
    int eyeWidth = 672;       // each eye window's client size
    int eyeHeight = 800;
};

// Reported after each frame's submitFrame.
struct FrameReport {
    int frame;
    const char* phase;
    double getEyeTransformsMs;
    double submitFrameMs;
};

struct SessionResult {
    int framesRun = 0;     // frames through getEyeTransforms and submitFrame
    bool quitSeen = false; // the library called quitVR
    int quitSeenAtFrame = -1;
    int movePilotByCalls = 0;
    float movedTotal[4] = {}; // sums of movePilotBy's dx, dy, dz, yaw
    hostkit::Pilot pilot;     // where the pilot ended up (world frame)
    std::vector<double> getEyeTransformsMs, submitFrameMs;
    std::string violations;       // JNI misuse the host recorded; "" when none
    bool runtimeShutDown = false; // no runtime left initialised after vrDestroy
};

class SampleHost {
public:
    // Makes the eye windows and loads the library; throws std::runtime_error
    // (or jnihost::LoadError) with a reason a user can act on.
    explicit SampleHost(const SessionOptions& options);

    // Plays the script from vrInit to vrDestroy. afterFrame sees each frame once
    // submitted (the headset's view can be read then).
    SessionResult run(const ScriptedSession& script, const std::function<void(const FrameReport&)>& afterFrame);

private:
    void drawEye(hostkit::HostEyeWindow& window, const char* transformField);

    SessionOptions options_;
    jnihost::JavaHost java_;
    hostkit::HostCalls calls_{java_};
    std::unique_ptr<hostkit::HostEyeWindow> left_, right_;
    SessionResult result_;
};

using frame_statistics::percentile;

} // namespace demo
