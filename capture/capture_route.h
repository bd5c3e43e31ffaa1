// A capture route: one way of copying an eye's window into its texture, as a table
// of operations filled by name. Each eye's capture (eye_capture.h) keeps the route
// that configureEyeCaptures chose at vrInit; window_capture.cpp calls its
// operations, on the frame thread, with the eye's plan (capture_plan.h) made for
// the frame:
//   prepare   before any texture of the frame is bound, for a plan that copies:
//             whatever can start before the eye's texture is there
//   capture   with the frame's textures, for the eyes whose plan copies (one or
//             both, each with its texture): binds each for its uploads, leaves
//             none bound, and says what it wrote in each
//   cancel    instead of capture, when the frame does not copy the eye after all;
//             also before a new plan is made
//   release   everything the route holds for the eye: when the session ends or is
//             replaced, and at unload (then no thread may be waited for: the
//             loader lock is held)
// A route that falls back on another for a frame releases that one's objects too.
#pragma once

#include <windows.h>

#include <GL/gl.h>

struct EyeCapture;

// What a copy did to its texture.
struct CopyOutcome {
    bool began = false; // the copy's objects were there: the texture may hold some of the image
    bool whole = false; // every band went up, right for the window as it still is
};

struct CaptureRoute {
    void (*prepare)(EyeCapture& eye);
    void (*capture)(EyeCapture* const* eyes, const GLuint* textures, int count, CopyOutcome* outcomes);
    void (*cancel)(EyeCapture& eye);
    void (*release)(EyeCapture& eye, bool atUnload);
};

// All of it on the frame thread, with one memory DC and DIB section an eye.
extern const CaptureRoute frameThreadCaptureRoute;
// The copying and filtering on the eyes' worker threads, the uploads on the frame
// thread as each band is published, of whichever eye has one; an eye whose workers
// cannot start goes the frame thread's way for the frame.
extern const CaptureRoute workerCaptureRoute;
