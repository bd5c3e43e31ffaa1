// The Java host's side of the library's two host calls, as the Java reference host
// answers them: quitVR asks the frame loop to end after the frame in hand, and
// movePilotBy moves the pilot the eye windows are drawn from. Installed on a JNI
// host for as long as the object lives.
#pragma once

#include "jnihost/java_host.h"
#include "hostkit/sample_world.h"

namespace hostkit {

struct PilotMoves {
    int calls = 0;
    float total[4] = {}; // sums of dx, dy, dz (host units) and yaw (degrees)
};

class HostCalls {
public:
    explicit HostCalls(jnihost::JavaHost& java);
    ~HostCalls();
    HostCalls(const HostCalls&) = delete;
    HostCalls& operator=(const HostCalls&) = delete;

    // Counts the frame loop's finished frames, by which a quitVR is dated.
    void frameDone() { frames_ += 1; }
    int frames() const { return frames_; }

    bool quitRequested() const { return quitFrame_ >= 0; }
    int quitFrame() const { return quitFrame_; } // frames done when quitVR first came; -1 before
    const PilotMoves& pilotMoves() const { return moves_; }
    const Pilot& pilot() const { return pilot_; } // where movePilotBy has taken it (world frame)

private:
    jnihost::JavaHost& java_;
    int frames_ = 0;
    int quitFrame_ = -1;
    PilotMoves moves_;
    Pilot pilot_;
};

} // namespace hostkit
