// The capture's worker threads: per eye, persistent Win32 threads that copy the
// eye window's rows out of GDI, put them in the upload's byte order and, for a
// window larger than the texture, run the area filter, band by band, while the
// frame thread uploads each band as soon as it is published. Only the frame thread
// touches GL or the runtime.
//
// Each worker gets and releases its own window DC (a DC is released on the thread
// that got it) and keeps its memory DC and DIB sections between frames: the image
// rows of its bands (the eye's workers take its bands in turn, so they come out in
// the order they go up, and together hold no more than the image, which fits the
// texture) and, for a scaled window, the window rows of one band. A band is
// handed over with atomics alone, as a wait on a kernel object goes through the
// wine server under Wine; between frames a worker sleeps on a condition variable
// (a futex under Wine), and one idle for a second ends, releasing what it kept.
//
// A worker holds a reference to this library and ends with
// FreeLibraryAndExitThread, so a host that frees the library without vrDestroy
// unloads it only once the workers have gone, and DllMain never waits for one.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "capture/area_filter.h"

// One eye's frame, as the frame thread decided it before waking the workers.
struct EyeWorkOrder {
    HWND window = nullptr;
    int windowWidth = 0, windowHeight = 0; // the client area the copy expects
    int imageWidth = 0, imageHeight = 0;   // fitted into the texture
    int bandRows = 0;                      // image rows a band; the last may be shorter
    int bandCount = 0;
    bool swapBytes = true;               // into R8G8B8A8, for a GL_RGBA upload
    const AreaFilter* columns = nullptr; // a scaled window only
    const AreaFilter* rows = nullptr;
};

// The workers an order of this size runs on.
int workersForOrder(const EyeWorkOrder& order);

// Wakes the eye's workers (starting those not running) on `order`; the filters
// must stay as they are until finishEyeWork. False, with no worker woken, when a
// worker cannot start.
bool beginEyeWork(int eye, const EyeWorkOrder& order);

// Waits for band `band` of the eye's order: its texels, bottom-up, imageWidth a
// row, or null once the copy has failed.
const uint32_t* awaitBand(int eye, int band);

// The same without waiting: null when band `band` is not published yet.
const uint32_t* publishedBand(int eye, int band);

struct EyeWorkOutcome {
    bool began = false; // the image's objects were there: the copy may have written
    bool whole = false; // every band is right for the window as it still is
};

// Once no band is read any more: waits until every worker of the order is done
// with it (each then holds no window
// DC; after a failure none holds anything).
EyeWorkOutcome finishEyeWork(int eye);

// Ends every worker and waits for it, releasing all they kept. Never under the
// loader lock.
void stopCaptureWorkers();

// At unload, when no worker is left but perhaps the one freeing the library: lets
// go of what the frame thread kept, waiting for no thread.
void forgetCaptureWorkers();
