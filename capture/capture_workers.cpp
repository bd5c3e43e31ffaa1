#include "capture/capture_workers.h"

#include <emmintrin.h>
#include <stdlib.h>

#include <atomic>

#include "capture/gdi_band_copy.h"
#include "capture/texel_order.h"

namespace {

// An unscaled copy keeps about pace with the eye's upload on one worker, which
// keeps one memory DC and one DIB section an eye, as the single-thread route (two
// workers an eye measured no quicker here: their BitBlts contend); a scaled one
// waits on the filter's arithmetic, which four share.
const int unscaledWorkersPerEye = 1;
const int maxWorkersPerEye = 4;
// Long enough that a host's frames keep their workers; short enough that a host
// that freed the library without vrDestroy sees it unloaded soon after.
const DWORD idleMilliseconds = 1000;

enum WorkerState { Absent, Idle, Busy, Leaving };
enum Command { Copy, Quit };

struct Worker {
    // The frame thread's.
    HANDLE thread = nullptr;
    // A condition variable, not an event: under Wine it sleeps and wakes on a
    // futex, where an event's every set and wait is a round trip to the wine server.
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE wakeVariable = CONDITION_VARIABLE_INIT;
    bool woken = false; // under lock
    int eye = 0, index = 0;
    std::atomic<int> state{Absent};
    std::atomic<unsigned> doneGeneration{0};

    // The worker thread's own, kept between frames.
    HDC memoryDc = nullptr;
    HGDIOBJ originalBitmap = nullptr; // the memory DC's own, selected back before a delete
    HGDIOBJ selected = nullptr;
    int madeWindowWidth = 0, madeWindowHeight = 0, madeImageWidth = 0, madeImageHeight = 0, madeBandRows = 0,
        madeWorkerCount = 0;
    // The image rows of this worker's bands, each bottom-up as the texture holds
    // them, the first band's highest in memory.
    HBITMAP image = nullptr;
    uint32_t* imageBits = nullptr;
    int rows = 0;
    HBITMAP source = nullptr; // a scaled window: window rows of one band, top-down
    uint32_t* sourceBits = nullptr;
    int sourceRows = 0;
    uint32_t* blendedRow = nullptr;
    const uint32_t** tapRows = nullptr;
};

struct EyeWork {
    EyeWorkOrder order;
    Command command = Copy;
    unsigned generation = 0;
    int workerCount = 0;
    std::atomic<unsigned>* published = nullptr; // per band: the generation that wrote it
    const uint32_t** bandTexels = nullptr;      // per band: where its rows are, set before it is published
    int publishedCapacity = 0;
    std::atomic<unsigned> failedGeneration{0};
    std::atomic<int> workersDone{0};             // of the order: workers past their last band and their check
    std::atomic<unsigned> readyGeneration{0};    // a worker made its objects: bands may go up
    std::atomic<unsigned> uploadedGeneration{0}; // the frame thread reads no band of it any more
    Worker workers[maxWorkersPerEye];
};

EyeWork eyeWork[2];

// A hand-off takes about a band's copy: spin briefly, then give the core away.
template <typename Ready>
void waitUntil(Ready ready)
{
    for (int spins = 0; !ready(); ++spins) {
        if (spins < 2000)
            _mm_pause();
        else
            SwitchToThread();
    }
}

void wake(Worker& w)
{
    AcquireSRWLockExclusive(&w.lock);
    w.woken = true;
    ReleaseSRWLockExclusive(&w.lock);
    WakeConditionVariable(&w.wakeVariable);
}

// False when no wake came for the idle time. The time is measured, not taken from
// the wait's answer: a wait may end early, and a worker that left too soon would
// make its objects again on the next frame.
bool awaitWake(Worker& w)
{
    const ULONGLONG start = GetTickCount64();
    AcquireSRWLockExclusive(&w.lock);
    while (!w.woken) {
        const ULONGLONG waited = GetTickCount64() - start;
        if (waited >= idleMilliseconds)
            break;
        SleepConditionVariableSRW(&w.wakeVariable, &w.lock, static_cast<DWORD>(idleMilliseconds - waited), 0);
    }
    const bool woken = w.woken;
    w.woken = false;
    ReleaseSRWLockExclusive(&w.lock);
    return woken;
}

void selectIntoDc(Worker& w, HGDIOBJ bitmap)
{
    if (w.selected == bitmap)
        return;
    HGDIOBJ previous = SelectObject(w.memoryDc, bitmap);
    if (!w.originalBitmap)
        w.originalBitmap = previous;
    w.selected = bitmap;
}

void releaseSizedObjects(Worker& w)
{
    // A bitmap cannot be deleted while it is selected.
    if (w.memoryDc && w.originalBitmap)
        SelectObject(w.memoryDc, w.originalBitmap);
    w.selected = w.originalBitmap;
    if (w.image)
        DeleteObject(w.image);
    if (w.source)
        DeleteObject(w.source);
    free(w.blendedRow);
    free(w.tapRows);
    w.image = w.source = nullptr;
    w.rows = 0;
    w.imageBits = w.sourceBits = nullptr;
    w.blendedRow = nullptr;
    w.tapRows = nullptr;
    w.sourceRows = 0;
    w.madeWindowWidth = w.madeWindowHeight = w.madeImageWidth = w.madeImageHeight = w.madeBandRows = 0;
    w.madeWorkerCount = 0;
}

void releaseWorkerObjects(Worker& w)
{
    releaseSizedObjects(w);
    if (w.memoryDc)
        DeleteDC(w.memoryDc);
    w.memoryDc = nullptr;
    w.originalBitmap = w.selected = nullptr;
}

bool scaledOrder(const EyeWorkOrder& o) { return o.windowWidth != o.imageWidth || o.windowHeight != o.imageHeight; }

// The window rows band `band` of a scaled image blends.
void sourceSpan(const EyeWorkOrder& o, int band, int& first, int& count)
{
    const int top = band * o.bandRows;
    const int bottom = top + o.bandRows < o.imageHeight ? top + o.bandRows : o.imageHeight;
    first = o.rows->first[top];
    count = o.rows->first[bottom - 1] + o.rows->count[bottom - 1] - first;
}

int rowsOfBand(const EyeWorkOrder& o, int band)
{
    const int top = band * o.bandRows;
    return o.imageHeight - top < o.bandRows ? o.imageHeight - top : o.bandRows;
}

// The eye's workers take its bands in turn, so that they come out in the order
// they go up; a worker's bands lie one after another in its DIB section.
int slotOfBand(const EyeWork& e, int band) { return band / e.workerCount; }

bool makeObjects(Worker& w, EyeWork& e, HDC windowDc)
{
    const EyeWorkOrder& o = e.order;
    if (!w.memoryDc) {
        w.memoryDc = CreateCompatibleDC(windowDc);
        if (!w.memoryDc)
            return false;
    }
    if (w.madeWindowWidth == o.windowWidth && w.madeWindowHeight == o.windowHeight &&
        w.madeImageWidth == o.imageWidth && w.madeImageHeight == o.imageHeight && w.madeBandRows == o.bandRows &&
        w.madeWorkerCount == e.workerCount)
        return true;
    releaseSizedObjects(w);
    for (int band = w.index; band < o.bandCount; band += e.workerCount)
        w.rows += rowsOfBand(o, band);
    w.image = makeDibSection(w.memoryDc, o.imageWidth, w.rows, w.imageBits);
    if (!w.image)
        return false;
    if (scaledOrder(o)) {
        for (int band = w.index; band < o.bandCount; band += e.workerCount) {
            int first = 0, count = 0;
            sourceSpan(o, band, first, count);
            if (count > w.sourceRows)
                w.sourceRows = count;
        }
        w.source = makeDibSection(w.memoryDc, o.windowWidth, -w.sourceRows, w.sourceBits);
        // filterRow reads a little past the row.
        w.blendedRow = static_cast<uint32_t*>(calloc(o.windowWidth + 4 * o.columns->groups, sizeof(uint32_t)));
        w.tapRows = static_cast<const uint32_t**>(malloc(sizeof(uint32_t*) * o.rows->taps));
        if (!w.source || !w.blendedRow || !w.tapRows)
            return false;
    }
    w.madeWindowWidth = o.windowWidth;
    w.madeWindowHeight = o.windowHeight;
    w.madeImageWidth = o.imageWidth;
    w.madeImageHeight = o.imageHeight;
    w.madeBandRows = o.bandRows;
    w.madeWorkerCount = e.workerCount;
    return true;
}

bool failed(const EyeWork& e, unsigned generation)
{
    return e.failedGeneration.load(std::memory_order_acquire) == generation;
}

// Where this worker keeps the rows of band `band`, `rows` of them: bottom-up, the
// band's last row first.
uint32_t* bandMemory(const Worker& w, const EyeWork& e, int band, int rows)
{
    const int firstRow = slotOfBand(e, band) * e.order.bandRows; // in the DIB section's rows, top-down
    return w.imageBits + static_cast<size_t>(w.rows - firstRow - rows) * e.order.imageWidth;
}

// Unscaled: straight into the band's rows, whose memory holds them bottom-up.
bool copyBand(Worker& w, const EyeWork& e, HDC windowDc, int band, int top, int rows)
{
    selectIntoDc(w, w.image);
    return copyWindowRows(w.memoryDc, slotOfBand(e, band) * e.order.bandRows, windowDc, top, e.order.imageWidth, rows);
}

bool filterBand(Worker& w, const EyeWork& e, HDC windowDc, int band, int top, int rows)
{
    const EyeWorkOrder& o = e.order;
    int first = 0, count = 0;
    sourceSpan(o, band, first, count);
    selectIntoDc(w, w.source);
    if (!copyWindowRows(w.memoryDc, 0, windowDc, first, o.windowWidth, count))
        return false;
    uint32_t* bottom = bandMemory(w, e, band, rows);
    for (int y = top; y < top + rows; ++y) {
        for (int k = 0; k < o.rows->count[y]; ++k)
            w.tapRows[k] = w.sourceBits + static_cast<size_t>(o.rows->first[y] + k - first) * o.windowWidth;
        blendRows(w.tapRows, *o.rows, y, o.windowWidth, w.blendedRow);
        filterRow(w.blendedRow, *o.columns, o.imageWidth,
                  bottom + static_cast<size_t>(top + rows - 1 - y) * o.imageWidth);
    }
    return true;
}

bool windowStillAsOrdered(const EyeWorkOrder& o)
{
    RECT client = {};
    return IsWindow(o.window) && !IsIconic(o.window) && GetClientRect(o.window, &client) &&
           client.right - client.left == o.windowWidth && client.bottom - client.top == o.windowHeight;
}

void runOrder(Worker& w, EyeWork& e, unsigned generation)
{
    const EyeWorkOrder& o = e.order;
    HDC windowDc = GetDC(o.window);
    bool ok = windowDc && makeObjects(w, e, windowDc);
    if (ok)
        e.readyGeneration.store(generation, std::memory_order_release);
    else
        e.failedGeneration.store(generation, std::memory_order_release);

    const bool scaled = scaledOrder(o);
    for (int band = w.index; ok && band < o.bandCount; band += e.workerCount) {
        if (failed(e, generation))
            break;
        const int top = band * o.bandRows;
        const int rows = rowsOfBand(o, band);
        ok = scaled ? filterBand(w, e, windowDc, band, top, rows) : copyBand(w, e, windowDc, band, top, rows);
        if (!ok) {
            e.failedGeneration.store(generation, std::memory_order_release);
            break;
        }
        uint32_t* texels = bandMemory(w, e, band, rows);
        if (o.swapBytes)
            reorderForTexture(texels, static_cast<size_t>(o.imageWidth) * rows);
        e.bandTexels[band] = texels;
        e.published[band].store(generation, std::memory_order_release);
    }
    // A window resized, minimised or destroyed while its rows were copied gave
    // some of them from another window.
    if (ok && !failed(e, generation) && !windowStillAsOrdered(o))
        e.failedGeneration.store(generation, std::memory_order_release);
    if (windowDc)
        ReleaseDC(o.window, windowDc);
}

DWORD WINAPI workerMain(void* parameter)
{
    Worker& w = *static_cast<Worker*>(parameter);
    EyeWork& e = eyeWork[w.eye];
    HMODULE library = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&workerMain), &library);
    for (;;) {
        if (!awaitWake(w)) {
            int idle = Idle;
            if (w.state.compare_exchange_strong(idle, Leaving))
                break;
            continue; // claimed just now: the wake is on its way
        }
        const unsigned generation = e.generation;
        if (e.command == Quit)
            break;
        runOrder(w, e, generation);
        // A worker may fail after another has finished: each decides what to keep
        // only once every worker's outcome is in.
        e.workersDone.fetch_add(1, std::memory_order_acq_rel);
        waitUntil([&] { return e.workersDone.load(std::memory_order_acquire) == e.workerCount; });
        if (failed(e, generation)) {
            // The bands already published may still be going up.
            waitUntil([&] { return e.uploadedGeneration.load(std::memory_order_acquire) == generation; });
            releaseWorkerObjects(w);
        }
        w.state.store(Idle, std::memory_order_release);
        w.doneGeneration.store(generation, std::memory_order_release);
    }
    releaseWorkerObjects(w);
    w.state.store(Leaving, std::memory_order_release);
    // The reference beginEyeWork took for this thread.
    FreeLibraryAndExitThread(library, 0);
}

void joinWorker(Worker& w)
{
    WaitForSingleObject(w.thread, INFINITE);
    CloseHandle(w.thread);
    w.thread = nullptr;
    w.state.store(Absent);
}

bool startWorker(Worker& w, int eye, int index)
{
    w.eye = eye;
    w.index = index;
    w.woken = false;
    HMODULE library = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&workerMain), &library))
        return false;
    w.state.store(Busy);
    w.thread = CreateThread(nullptr, 64 * 1024, workerMain, &w, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!w.thread) {
        w.state.store(Absent);
        FreeLibrary(library);
        return false;
    }
    return true;
}

// Makes the worker Busy for the frame thread: an idle one is claimed, one that is
// leaving is let go and started anew.
bool claimWorker(Worker& w, int eye, int index)
{
    int idle = Idle;
    if (w.state.compare_exchange_strong(idle, Busy))
        return true;
    if (w.thread)
        joinWorker(w); // leaving on its own: it is past its last frame
    return startWorker(w, eye, index);
}

bool growPublished(EyeWork& e, int bands)
{
    if (bands <= e.publishedCapacity)
        return true;
    auto* grown = static_cast<std::atomic<unsigned>*>(calloc(bands, sizeof(std::atomic<unsigned>)));
    auto* texels = static_cast<const uint32_t**>(calloc(bands, sizeof(uint32_t*)));
    if (!grown || !texels) {
        free(grown);
        free(texels);
        return false;
    }
    free(e.published);
    free(e.bandTexels);
    e.published = grown;
    e.bandTexels = texels;
    e.publishedCapacity = bands;
    return true;
}

} // namespace

int workersForOrder(const EyeWorkOrder& order)
{
    const int most = scaledOrder(order) ? maxWorkersPerEye : unscaledWorkersPerEye;
    return order.bandCount < most ? order.bandCount : most;
}

bool beginEyeWork(int eye, const EyeWorkOrder& order)
{
    EyeWork& e = eyeWork[eye];
    if (!growPublished(e, order.bandCount))
        return false;
    const int count = workersForOrder(order);
    int claimed = 0;
    for (; claimed < count; ++claimed)
        if (!claimWorker(e.workers[claimed], eye, claimed))
            break;
    if (claimed < count) {
        for (int i = 0; i < claimed; ++i)
            e.workers[i].state.store(Idle);
        return false;
    }
    e.order = order;
    e.command = Copy;
    e.workerCount = count;
    e.workersDone.store(0, std::memory_order_relaxed);
    e.generation += 1;
    // The wake's lock orders these writes before the worker's reads.
    for (int i = 0; i < count; ++i)
        wake(e.workers[i]);
    return true;
}

const uint32_t* awaitBand(int eye, int band)
{
    EyeWork& e = eyeWork[eye];
    const unsigned generation = e.generation;
    waitUntil([&] { return e.published[band].load(std::memory_order_acquire) == generation || failed(e, generation); });
    if (e.published[band].load(std::memory_order_acquire) != generation)
        return nullptr;
    return e.bandTexels[band];
}

const uint32_t* publishedBand(int eye, int band)
{
    EyeWork& e = eyeWork[eye];
    if (e.published[band].load(std::memory_order_acquire) != e.generation)
        return nullptr;
    return e.bandTexels[band];
}

EyeWorkOutcome finishEyeWork(int eye)
{
    EyeWork& e = eyeWork[eye];
    const unsigned generation = e.generation;
    e.uploadedGeneration.store(generation, std::memory_order_release);
    for (int i = 0; i < e.workerCount; ++i) {
        Worker& w = e.workers[i];
        waitUntil([&] { return w.doneGeneration.load(std::memory_order_acquire) == generation; });
    }
    EyeWorkOutcome outcome;
    outcome.began = e.readyGeneration.load(std::memory_order_acquire) == generation;
    outcome.whole = !failed(e, generation);
    return outcome;
}

void stopCaptureWorkers()
{
    for (EyeWork& e : eyeWork) {
        e.command = Quit;
        for (Worker& w : e.workers) {
            if (!w.thread)
                continue;
            int idle = Idle;
            if (w.state.compare_exchange_strong(idle, Busy))
                wake(w);
            joinWorker(w);
        }
        e.command = Copy;
    }
    forgetCaptureWorkers();
}

void forgetCaptureWorkers()
{
    for (EyeWork& e : eyeWork) {
        for (Worker& w : e.workers) {
            if (w.thread)
                CloseHandle(w.thread);
            w.thread = nullptr;
            w.state.store(Absent);
        }
        free(e.published);
        free(e.bandTexels);
        e.published = nullptr;
        e.bandTexels = nullptr;
        e.publishedCapacity = 0;
    }
}
