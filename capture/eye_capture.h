// One eye's capture: all that the capture holds for an eye, in one record. The
// bridge's state owns one per eye (VrBridgeState::eyeCaptures) and hands it to
// every call of window_capture.h; nothing of it lives elsewhere.
//
// What it holds, and when each part is made and released:
//   route        the capture route (capture_route.h), chosen by configureEyeCaptures
//                at vrInit; the worker route before any
//   window, plan the eye's window of the frame and the plan of its capture
//                (capture_plan.h), made again when the window's client size or the
//                texture's size changes; the plan's filters go with it, and with
//                releaseEyeCaptures
//   frameThread  the frame-thread route's memory DC, DIB sections and filter rows:
//                made by its first copy of a size (the route's own, or the worker
//                route's when a worker cannot start), released on a size change, a
//                failed copy, a frame the workers copied, releaseEyeCaptures and
//                unload
//   work         the worker route's threads of the eye, each with its own memory DC
//                and DIB sections (capture_workers.h): started by the first frame
//                that copies, a worker idle for a second ends releasing its own,
//                all of them stopped by releaseEyeCaptures; at unload let go of
//                without waiting
//   workBegun    an order on the eye's workers: begun by the route's prepare (or
//                its capture), ended by its capture or cancel within the frame
//   copiedHere   the worker route's copy of this eye by the frame thread itself,
//                between the uploads of the other eye's bands: decided by the
//                route's prepare, ended by its capture or cancel within the frame
#pragma once

#include <windows.h>

#include "capture/capture_plan.h"
#include "capture/capture_route.h"
#include "capture/capture_workers.h"
#include "capture/frame_thread_route.h"

struct EyeCapture {
    const CaptureRoute* route = &workerCaptureRoute;
    HWND window = nullptr;
    CapturePlan plan;
    FrameThreadCapture frameThread;
    EyeWork work;
    bool workBegun = false;
    bool copiedHere = false;
};
