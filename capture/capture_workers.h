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
// handed over with atomics; a thread that waits for one, or for another thread to
// be done, sleeps on a condition variable (a futex under Wine, where a wait on a
// kernel object goes through the wine server) rather than spin on a core the host
// needs. Between frames a worker sleeps the same way, and one idle for a second
// ends, releasing what it kept.
//
// A worker holds a reference to this library and ends with
// FreeLibraryAndExitThread, so a host that frees the library without vrDestroy
// unloads it only once the workers have gone, and DllMain never waits for one.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <atomic>

#include "capture/capture_plan.h"
#include "capture/capture_route.h"
#include "capture/gdi_band.h"

// A count that threads sleep on until it moves. A move with no thread asleep costs
// no system call: a wake is one, on every band.
struct WakeCount {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE moved = CONDITION_VARIABLE_INIT;
    std::atomic<unsigned> count{0};
    std::atomic<int> sleepers{0};
};

// Moves the count, waking every thread asleep on it.
void raiseWakeCount(WakeCount& wake);

// Sleeps until the count is no longer `seen`, as read before whatever it waits for
// was found not to hold.
void sleepWhileUnmoved(WakeCount& wake, unsigned seen);

// One eye's frame, as the frame thread decided it before waking the workers.
struct EyeWorkOrder {
    HWND window = nullptr;
    // The eye's plan: the client area the copy expects, the image and its bands, the
    // filters of a scaled window. It stays as it is until finishEyeWork.
    const CapturePlan* plan = nullptr;
    bool swapBytes = true; // into R8G8B8A8, for a GL_RGBA upload
    // Raised whenever a band of the order is published or its copy fails: the frame
    // thread's, one for both eyes, so that it sleeps until either has a band.
    WakeCount* progress = nullptr;
};

// The most workers an eye's order runs on (capture_workers.cpp chooses how many).
const int maxWorkersPerEye = 2;

struct EyeWork;

enum class WorkerCommand { Copy, Quit };

struct Worker {
    // The frame thread's.
    HANDLE thread = nullptr;
    // A condition variable, not an event: under Wine it sleeps and wakes on a
    // futex, where an event's every set and wait is a round trip to the wine server.
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE wakeVariable = CONDITION_VARIABLE_INIT;
    bool woken = false; // under lock
    EyeWork* work = nullptr;
    int index = 0;
    std::atomic<int> state{0}; // capture_workers.cpp's WorkerState
    std::atomic<unsigned> doneGeneration{0};

    // The worker thread's own, kept between frames: in gdi.image the image rows of
    // this worker's bands, each bottom-up as the texture holds them, the first
    // band's highest in memory; in gdi.window a scaled window's rows of one band.
    GdiBand gdi;
    int madeWindowWidth = 0, madeWindowHeight = 0, madeImageWidth = 0, madeImageHeight = 0, madeBandRows = 0,
        madeWorkerCount = 0;
    int rows = 0;
    int sourceRows = 0;
    uint32_t* blendedRow = nullptr;
    const uint32_t** tapRows = nullptr;
};

// One eye's workers and the hand-off of its bands.
struct EyeWork {
    EyeWorkOrder order;
    WorkerCommand command = WorkerCommand::Copy;
    unsigned generation = 0;
    int workerCount = 0;
    std::atomic<unsigned>* published = nullptr; // per band: the generation that wrote it
    const uint32_t** bandTexels = nullptr;      // per band: where its rows are, set before it is published
    int publishedCapacity = 0;
    std::atomic<unsigned> failedGeneration{0};
    std::atomic<int> workersDone{0};             // of the order: workers past their last band and their check
    std::atomic<unsigned> readyGeneration{0};    // a worker made its objects: bands may go up
    std::atomic<unsigned> uploadedGeneration{0}; // the frame thread reads no band of it any more
    // Raised after each change of workersDone, uploadedGeneration and a worker's
    // doneGeneration.
    WakeCount changed;
    Worker workers[maxWorkersPerEye];
};

// The workers an order of this plan runs on.
int workersForOrder(const EyeWorkOrder& order);

// Wakes the eye's workers (starting those not running) on `order`. False, with no
// worker woken, when a worker cannot start.
bool beginEyeWork(EyeWork& work, const EyeWorkOrder& order);

// Band `band` of the eye's order: its texels, bottom-up, the image's width a row;
// null when it is not published yet.
const uint32_t* publishedBand(EyeWork& work, int band);

// The eye's order has failed: no band not yet published will be.
bool eyeWorkFailed(const EyeWork& work);

// Once no band is read any more: waits until every worker of the order is done
// with it (each then holds no window DC; after a failure none holds anything).
CopyOutcome finishEyeWork(EyeWork& work);

// Ends the eye's workers and waits for them, releasing all they kept. Never under
// the loader lock.
void stopCaptureWorkers(EyeWork& work);

// At unload, when no worker is left but perhaps the one freeing the library: lets
// go of what the frame thread kept, waiting for no thread.
void forgetCaptureWorkers(EyeWork& work);
