// This machine's limit for a frame, measured beside each of the library's frames on
// the same windows: a frame must at least copy both eye windows out of GDI with the
// byte swap, and upload both eyes' images; the copy and the uploads each on one
// thread, in the library's bands, the uploads in the same texture format. Beside it,
// the processor time of the library's own frame-thread route (copy, swap, filter,
// upload, all on one thread) for the same frame: the work a frame needs at least,
// against which the library's threads are held.
#pragma once

#include <windows.h>

#include <string>

#include "capture/eye_capture.h"

namespace bench {

struct LimitFrame {
    double copyMs = 0.0;         // one thread: BitBlt of both windows into DIB sections, the swap
    double uploadMs = 0.0;       // both eyes' uploads alone, glFinish included
    double oneThreadCpuMs = 0.0; // the frame-thread route's processor time for both eyes
    double oneThreadMs = 0.0;    // and its wall time
};

class MachineLimit {
public:
    // Windows of w x h, textures of the headset's size and format, in the library's
    // GL context (current on this thread). The GL state it touches is left as found.
    MachineLimit(HWND left, HWND right, int textureWidth, int textureHeight);
    ~MachineLimit();
    MachineLimit(const MachineLimit&) = delete;
    MachineLimit& operator=(const MachineLimit&) = delete;

    // "" when its objects could be made.
    const std::string& problem() const { return problem_; }

    LimitFrame frame();

private:
    struct Eye {
        HWND window = nullptr;
        HDC memoryDc = nullptr;
        HBITMAP band = nullptr;
        HGDIOBJ original = nullptr;
        unsigned* bits = nullptr;
        unsigned texture = 0, routeTexture = 0;
    };
    double copy(Eye& eye);
    double upload(Eye& eye);

    Eye eyes_[2];
    EyeCapture captures_[2];
    int windowWidth_ = 0, windowHeight_ = 0, textureWidth_, textureHeight_;
    int imageWidth_ = 0, imageHeight_ = 0, windowBandRows_ = 0, imageBandRows_ = 0;
    bool swap_ = true;
    unsigned* uploadTexels_ = nullptr;
    std::string problem_;
};

} // namespace bench
