// The runtime seam: everything the bridge asks of a headset runtime, as one plain
// table of operations per runtime (VrRuntime). Each runtime's code lives in a folder
// of its own below this header: platform/libovr/ (the vendor's interface, through
// our loader) and platform/openxr/ (OpenXR, through the Khronos loader). vrInit
// picks one table (vr_runtime_choice.h) and keeps it in VrBridgeState; from then on
// the bridge reaches the runtime only through it, so nothing above this header
// knows which runtime runs.
//
// Vocabulary. Poses, fields of view, sizes and rectangles are the seam's own records
// (vr_records.h: a pose is an orientation quaternion x, y, z, w, then a position
// x, y, z; metres, right-handed, +Y up, -Z forward; a field of view is the tangents
// of its half angles), whatever the runtime's own types; a backend converts at its
// edge. Eye 0 is the left eye.
// A VrSession and a VrSwapchain are the runtime's own opaque handles: null is "none".
// Every operation runs on the host's frame thread, the thread of vrInit, on which
// the library's GL context is current once it exists.
//
// Start-up, in vrInit, in this order:
//   initialize()          load and start the runtime (library, instance). Failure:
//                         the box `initializeFailure` (the bridge decides whether
//                         a box's failure is the box or the host's exception);
//                         a runtime that failed here holds nothing to shut down.
//   (the bridge opens its GL window)
//   openHeadset()         find the headset and open what can be opened before a GL
//                         context exists (the vendor's session; OpenXR's system).
//                         Failure: the bridge throws java.lang.RuntimeException
//                         with failureText(); the runtime stays initialised.
//   (if checksAdapter: the bridge compares `adapter` with DXGI adapter 0; a
//    difference is the box "OpenGL supports only the default graphics adapter.")
//   contextSize()         the size of the GL context's window.
//   (the bridge creates the context; it is current from here on)
//   bindSession()         what needs the context: OpenXR's session bound to the
//                         library's DC and context, its spaces and actions. The
//                         vendor's path does nothing here. Failure: as openHeadset.
//   per eye, left first:  eyeTextureSize(), createEyeSwapchain() and, when that
//                         succeeded, swapchainTexture() for every index; a chain
//                         not created is the box "Failed to create texture.".
//   startTracking()       the floor-level origin, re-zeroed at the head.
// With more than one runtime in the choice (`auto`), the first that initialises and
// opens a headset is the one in use, and its later failures are its own. One that
// initialised but opened no headset is shut down once another has one; when none
// has, the first runtime's failure stands and it is left as that failure left it,
// so that the vendor's path fails exactly as it always did.
//
// Per frame, getEyeTransforms:
//   pollStatus()          the runtime's requests. quitRequested, or sessionLost now
//                         or before (also from beginFrame or endFrame answering
//                         false): the bridge calls quitVR and returns, beginning
//                         no frame, on every call until a new session.
//                         recenterRequested: recenter(). hasInputFocus:
//                         enterButtonDown() is read, and while it is down
//                         head-offset locomotion runs (headPose(), the host's
//                         movePilotBy, recenter()). frameToBegin false (OpenXR
//                         while its session does not run: before READY, or paused
//                         after STOPPING until READY again): the bridge returns
//                         there, and the host's transforms keep their last values.
//   locateEyes()          the eye poses for the coming frame, given each eye's fov
//                         (fovForWindow's tangents); they go to the host and to
//                         the frame's layer. A runtime whose poses come from the
//                         frame's wait (OpenXR) waits and begins the frame here.
//                         Every pose a runtime gives (eyes, head) has passed
//                         pose_check.h; an eye it cannot locate keeps its pose.
//   beginFrame()          wait for the runtime and begin the frame (the vendor's
//                         path); does nothing where locateEyes began it.
// Per frame, submitFrame:
//   shouldRender()        false: no image is acquired and nothing is copied; the
//                         frame is ended with no layer. The vendor's path: true.
//   per eye, left first:  acquireImage() gives the GL texture to write now (0: none,
//                         write nothing); after the copy releaseImage() hands it
//                         back (the vendor's commit). releaseImage follows every
//                         acquireImage; a runtime that acquired nothing releases
//                         nothing.
//   endFrame()            ends frame `frameIndex` with the layer data, or with no
//                         layer when `layer` is null. Each runtime builds its own
//                         layer record from it; an eye whose window has no area
//                         (no field of view, no image) keeps the last ones its
//                         layer had. A runtime that began no frame ends none. The
//                         bridge adds 1 to frameIndex afterwards.
// Per frame nothing fails visibly: a runtime reports only a lost session, and
// allocates nothing after the first frame.
//
// After a vrInit that threw (a session not opened, or a box's failure turned into
// the host's exception), the natives call no runtime operation until the next
// vrInit, but vrDestroy's.
//
// Shutdown, in vrDestroy: destroySession(), then shutdown(). Both may run with no
// session or no runtime and then do nothing; vrInit may follow. A running OpenXR
// session is ended as OpenXR asks of a quitting application, within a second.
//
// describe() names the runtime in use for the live check and the tests. The live
// check (zarnik_check.exe) also asks each runtime it tried, through its table and
// in its own process, why it found what it found (reportInUse, reportSearch), and
// its probe asks each whether it can be found at all (locate).
//
// The runtimes are one list, vrRuntimes at the end of this header; each table is
// filled by field name.
#pragma once

#include <windows.h>

#include "platform/vr_records.h"

typedef void* VrSession;
typedef void* VrSwapchain;

struct VrSessionStatus {
    bool quitRequested = false;
    bool recenterRequested = false;
    bool hasInputFocus = false;
    // False while the runtime has no frame to begin (OpenXR while its session does
    // not run: before READY, or paused after STOPPING).
    bool frameToBegin = true;
    // The session is gone for good (the vendor's display lost, an OpenXR session or
    // instance lost, or a session that never began): the bridge quits
    // from now on, until a new session.
    bool sessionLost = false;
};

// What submitFrame hands to endFrame for one eye.
struct VrEyeLayer {
    // The eye's chain, from its EyeColorTarget; null when the eye had no live target
    // this frame (before vrInit, after vrDestroy).
    VrSwapchain swapchain = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    // The texels the layer shows, counted from the bottom-left: the copied image, or
    // the whole texture when nothing was copied. The vendor's viewport counts from
    // the top edge: y = textureHeight - (image.y + image.height).
    VrImageRect image;
    VrFov fov = {};
    VrPose pose = {}; // eyePoses[eye], metres, as locateEyes gave them
};

struct VrFrameLayer {
    VrEyeLayer eyes[2];
    double sensorSampleTime = 0.0;
};

struct VrRuntimeDescription {
    const char* backend = "";   // the runtime's VrRuntime::backend
    char runtimeName[128] = {}; // the runtime's own name, "" when none is loaded
    char runtimeVersion[64] = {};
    char manifestPath[520] = {}; // OpenXR: the runtime manifest the loader chose; else ""
    // OpenXR: the swapchain formats the runtime offered, once asked; else "".
    char swapchainFormats[256] = {};
};

// A line of the live check's report, formatted like printf.
typedef void (*VrReportLine)(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct VrRuntime {
    // The ZARNIK_VR_RUNTIME value that picks this runtime: "libovr" or "openxr".
    const char* name;
    // How the live check's report and describe() name it: "libovr", "OpenXR".
    const char* backend;
    // The box text when initialize fails: "Failed to initialize libOVR.",
    // "Failed to initialize OpenXR.".
    const char* initializeFailure;
    // Whether the bridge checks that the headset's adapter is DXGI adapter 0
    // (OpenXR's runtime checks the GPU itself, at bindSession).
    bool checksAdapter;
    // The session needs the context's window and device context for as long as it
    // runs (OpenXR's GL binding names the DC): the bridge keeps that window, hidden,
    // until the session ends, instead of destroying it once the context is made.
    bool keepsContextWindow;

    bool (*initialize)();
    // On success *session is the runtime's session handle (non-null) and *adapter
    // the headset's graphics adapter.
    bool (*openHeadset)(VrSession* session, LUID* adapter);
    // The exception text of the last failed openHeadset or bindSession, at most
    // size - 1 characters and terminated. Called only after such a failure.
    void (*failureText)(char* text, int size);
    VrSize (*contextSize)(VrSession session);
    bool (*bindSession)(VrSession session, HDC deviceContext, HGLRC renderContext);
    VrSize (*eyeTextureSize)(VrSession session, int eye);
    // Makes eye `eye`'s chain of sRGB textures; *length is its number of textures
    // (also asked for after a failed creation, as the vendor's path always has).
    bool (*createEyeSwapchain)(VrSession session, int eye, int width, int height, VrSwapchain* swapchain, int* length);
    // The GL name of texture `index` of a created chain.
    unsigned int (*swapchainTexture)(VrSession session, VrSwapchain swapchain, int index);
    void (*startTracking)(VrSession session);

    void (*pollStatus)(VrSession session, VrSessionStatus* status);
    void (*recenter)(VrSession session);
    bool (*enterButtonDown)(VrSession session);
    // The head's pose now, in the tracking frame, for locomotion.
    VrPose (*headPose)(VrSession session);
    // Writes both eyes' poses for frame `frameIndex` and the runtime clock (seconds)
    // they were computed at; an eye the runtime cannot locate keeps its pose, and
    // the clock stays when neither was located.
    void (*locateEyes)(VrSession session, long long frameIndex, const VrFov fov[2], VrPose poses[2],
                       double* sampleTime);
    // False when the runtime says the session is lost for good (as sessionLost).
    bool (*beginFrame)(VrSession session, long long frameIndex);

    bool (*shouldRender)(VrSession session);
    unsigned int (*acquireImage)(VrSession session, VrSwapchain swapchain);
    void (*releaseImage)(VrSession session, VrSwapchain swapchain);
    // False when the runtime says the session is lost for good (as sessionLost).
    bool (*endFrame)(VrSession session, long long frameIndex, const VrFrameLayer* layer);

    void (*destroySession)(VrSession session);
    void (*shutdown)();

    void (*describe)(VrRuntimeDescription* description);

    // For the live check, after vrInit has come to an end (or to a box), in the
    // check's own process, which holds the library's module: loading the runtime
    // again there only adds a reference to the module the library holds.
    // The runtime the library chose, as its describe() gave it there, and what the
    // check finds of it in the process now.
    void (*reportInUse)(const VrRuntimeDescription& inUse, VrReportLine line);
    // Every place the runtime was looked for, in the library's order, and why each
    // was passed over; when vrInit gave no session, also the runtime's own answer
    // to the step that failed, asked again by the check.
    void (*reportSearch)(bool vrInitGaveNoSession, VrReportLine line);
    // For the live check's probe, in a process that never ran vrInit: whether the
    // runtime can be found where the library would look, without starting it. True
    // with "runtime FILE" (the vendor's) or "manifest FILE" (OpenXR) in `text`;
    // false with why none, in one line. At most size - 1 characters, terminated.
    bool (*locate)(char* text, int size);
};

// Each runtime's table is defined in its folder under platform/.
extern const VrRuntime libovrRuntime;
extern const VrRuntime openxrRuntime;

// Every runtime the library knows, in the order `auto` tries them: the vendor's
// first, as the library always ran.
inline constexpr const VrRuntime* vrRuntimes[] = {
    &libovrRuntime,
    &openxrRuntime,
};
inline constexpr int vrRuntimeCount = sizeof vrRuntimes / sizeof vrRuntimes[0];
