// The simulated headset's part of the demo: a short scripted session played
// through the headset's control API. The user stands and looks ahead, looks left,
// right, down and up, leans to the right, walks forward a little, holds Enter
// while walking on and turning (the pilot follows through movePilotBy), turns
// away after letting go; then the runtime asks for a recentre and, at the end,
// to quit.
//
// The script runs on the simulated headset's manual clock, which moves on by one
// step at every ovr_EndFrame, so the same frame always shows the same moment and
// a run of any length plays the whole script. On OpenXR the same script drives the
// simulated OpenXR runtime: its manual clock is put at the same moment before each
// frame, the head follows the same keyframes, the select button is Enter, and the
// recentre and the quit are its recentre and exit request.
#pragma once

#include <string>
#include <vector>

namespace demo {

class ScriptedSession {
public:
    // The script is played over `quitFrame` frames: the quit request is raised
    // before frame `quitFrame` (frames count from 0, the first after vrInit).
    explicit ScriptedSession(int quitFrame, bool openxr = false);

    // Puts the simulated runtime into the script's opening state (defaults,
    // manual clock with the per-frame step, the head's motion). Call before vrInit.
    void begin() const;
    // The runtime's requests and controller for `frame`, before its getEyeTransforms.
    void beforeFrame(int frame) const;
    // After vrDestroy: nothing of the runtime is left running.
    bool runtimeShutDown() const;
    bool openxr() const { return openxr_; }

    int quitFrame() const { return quitFrame_; }
    const char* phaseAt(int frame) const;
    bool enterHeldAt(int frame) const;
    bool recentreRequestedAt(int frame) const;

    struct KeyFrame {
        int frame;
        std::string label; // "02-looking-left"
    };
    // The moments worth a picture of their own, in frame order: each the last
    // frame at or before its moment, so it never shows the next event early.
    std::vector<KeyFrame> keyFrames() const;

private:
    double timeOf(int frame) const { return frame * step_; }
    // The first frame at or after script time t.
    int frameAt(double t) const;

    int quitFrame_;
    double step_;
    bool openxr_;
};

} // namespace demo
