#include "capture/capture_workers.h"

#include <stdlib.h>

#include <atomic>

#include "capture/texel_order.h"

namespace {

// An unscaled copy keeps about pace with the eye's upload on one worker, which
// keeps one memory DC and one DIB section an eye, as the frame-thread route (two
// workers an eye measured no quicker here: their BitBlts contend); a scaled one
// waits on the filter's arithmetic, which two workers an eye share. Chosen by
// processor time as well as frame time, at 2016 x 2240 here: four an eye took
// about 5.4 ms a frame for 25 ms of processor time (their BitBlts out of one window
// summed 2.5 times one thread's), two 6.7 ms for 24 ms, one 9.5 ms (over the
// headset's 11.1 ms on a third of the frames) for 21 ms.
const int unscaledWorkersPerEye = 1;
const int scaledWorkersPerEye = 2;
// Long enough that a host's frames keep their workers; short enough that a host
// that freed the library without vrDestroy sees it unloaded soon after.
const DWORD idleMilliseconds = 1000;

enum WorkerState { Absent, Idle, Busy, Leaving };

// Asleep until `ready` holds; whatever makes it hold raises `wake` after.
template <typename Ready>
void sleepUntil(WakeCount& wake, Ready ready)
{
    for (;;) {
        const unsigned seen = wake.count.load(std::memory_order_acquire);
        if (ready())
            return;
        sleepWhileUnmoved(wake, seen);
    }
}

void markFailed(EyeWork& e, unsigned generation)
{
    e.failedGeneration.store(generation, std::memory_order_release);
    if (e.order.progress)
        raiseWakeCount(*e.order.progress);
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

void releaseSizedObjects(Worker& w)
{
    releaseGdiBandSections(w.gdi);
    free(w.blendedRow);
    free(w.tapRows);
    w.blendedRow = nullptr;
    w.tapRows = nullptr;
    w.rows = w.sourceRows = 0;
    w.madeWindowWidth = w.madeWindowHeight = w.madeImageWidth = w.madeImageHeight = w.madeBandRows = 0;
    w.madeWorkerCount = 0;
}

void releaseWorkerObjects(Worker& w)
{
    releaseSizedObjects(w);
    releaseGdiBand(w.gdi);
}

// The window rows band `band` of a scaled image blends.
void sourceSpan(const CapturePlan& p, int band, int& first, int& count)
{
    const int top = band * p.bandRows;
    const int bottom = top + p.bandRows < p.image.height ? top + p.bandRows : p.image.height;
    first = p.rows.first[top];
    count = p.rows.first[bottom - 1] + p.rows.count[bottom - 1] - first;
}

int rowsOfBand(const CapturePlan& p, int band)
{
    const int top = band * p.bandRows;
    return p.image.height - top < p.bandRows ? p.image.height - top : p.bandRows;
}

// The eye's workers take its bands in turn, so that they come out in the order
// they go up; a worker's bands lie one after another in its DIB section.
int slotOfBand(const EyeWork& e, int band) { return band / e.workerCount; }

bool makeObjects(Worker& w, EyeWork& e, HDC windowDc)
{
    const CapturePlan& p = *e.order.plan;
    if (!openGdiBand(w.gdi, windowDc))
        return false;
    if (w.madeWindowWidth == p.windowWidth && w.madeWindowHeight == p.windowHeight &&
        w.madeImageWidth == p.image.width && w.madeImageHeight == p.image.height && w.madeBandRows == p.bandRows &&
        w.madeWorkerCount == e.workerCount)
        return true;
    releaseSizedObjects(w);
    for (int band = w.index; band < p.bandCount; band += e.workerCount)
        w.rows += rowsOfBand(p, band);
    if (!makeImageRows(w.gdi, p.image.width, w.rows))
        return false;
    if (p.scaled) {
        for (int band = w.index; band < p.bandCount; band += e.workerCount) {
            int first = 0, count = 0;
            sourceSpan(p, band, first, count);
            if (count > w.sourceRows)
                w.sourceRows = count;
        }
        const bool made = makeWindowRows(w.gdi, p.windowWidth, w.sourceRows);
        // filterRow reads a little past the row.
        w.blendedRow = static_cast<uint32_t*>(calloc(p.windowWidth + 4 * p.columns.groups, sizeof(uint32_t)));
        w.tapRows = static_cast<const uint32_t**>(malloc(sizeof(uint32_t*) * p.rows.taps));
        if (!made || !w.blendedRow || !w.tapRows)
            return false;
    }
    w.madeWindowWidth = p.windowWidth;
    w.madeWindowHeight = p.windowHeight;
    w.madeImageWidth = p.image.width;
    w.madeImageHeight = p.image.height;
    w.madeBandRows = p.bandRows;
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
    const CapturePlan& p = *e.order.plan;
    const int firstRow = slotOfBand(e, band) * p.bandRows; // in the DIB section's rows, top-down
    return w.gdi.image.bits + static_cast<size_t>(w.rows - firstRow - rows) * p.image.width;
}

// Unscaled: straight into the band's rows, whose memory holds them bottom-up.
bool copyBand(Worker& w, const EyeWork& e, HDC windowDc, int band, int top, int rows)
{
    const CapturePlan& p = *e.order.plan;
    return copyWindowRows(w.gdi, w.gdi.image, slotOfBand(e, band) * p.bandRows, windowDc, top, p.image.width, rows);
}

bool filterBand(Worker& w, const EyeWork& e, HDC windowDc, int band, int top, int rows)
{
    const CapturePlan& p = *e.order.plan;
    int first = 0, count = 0;
    sourceSpan(p, band, first, count);
    if (!copyWindowRows(w.gdi, w.gdi.window, 0, windowDc, first, p.windowWidth, count))
        return false;
    uint32_t* bottom = bandMemory(w, e, band, rows);
    for (int y = top; y < top + rows; ++y) {
        for (int k = 0; k < p.rows.count[y]; ++k)
            w.tapRows[k] = w.gdi.window.bits + static_cast<size_t>(p.rows.first[y] + k - first) * p.windowWidth;
        blendRows(w.tapRows, p.rows, y, p.windowWidth, w.blendedRow);
        filterRow(w.blendedRow, p.columns, p.image.width,
                  bottom + static_cast<size_t>(top + rows - 1 - y) * p.image.width);
    }
    return true;
}

bool windowStillAsOrdered(const EyeWorkOrder& o)
{
    RECT client = {};
    return IsWindow(o.window) && !IsIconic(o.window) && GetClientRect(o.window, &client) &&
           client.right - client.left == o.plan->windowWidth && client.bottom - client.top == o.plan->windowHeight;
}

void runOrder(Worker& w, EyeWork& e, unsigned generation)
{
    const EyeWorkOrder& o = e.order;
    const CapturePlan& p = *o.plan;
    HDC windowDc = GetDC(o.window);
    bool ok = windowDc && makeObjects(w, e, windowDc);
    if (ok)
        e.readyGeneration.store(generation, std::memory_order_release);
    else
        markFailed(e, generation);

    for (int band = w.index; ok && band < p.bandCount; band += e.workerCount) {
        if (failed(e, generation))
            break;
        const int top = band * p.bandRows;
        const int rows = rowsOfBand(p, band);
        ok = p.scaled ? filterBand(w, e, windowDc, band, top, rows) : copyBand(w, e, windowDc, band, top, rows);
        if (!ok) {
            markFailed(e, generation);
            break;
        }
        uint32_t* texels = bandMemory(w, e, band, rows);
        if (o.swapBytes)
            reorderForTexture(texels, static_cast<size_t>(p.image.width) * rows);
        e.bandTexels[band] = texels;
        e.published[band].store(generation, std::memory_order_release);
        if (o.progress)
            raiseWakeCount(*o.progress);
    }
    // A window resized, minimised or destroyed while its rows were copied gave
    // some of them from another window.
    if (ok && !failed(e, generation) && !windowStillAsOrdered(o))
        markFailed(e, generation);
    if (windowDc)
        ReleaseDC(o.window, windowDc);
}

DWORD WINAPI workerMain(void* parameter)
{
    Worker& w = *static_cast<Worker*>(parameter);
    EyeWork& e = *w.work;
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
        if (e.command == WorkerCommand::Quit)
            break;
        runOrder(w, e, generation);
        // A worker may fail after another has finished: each decides what to keep
        // only once every worker's outcome is in.
        e.workersDone.fetch_add(1, std::memory_order_acq_rel);
        raiseWakeCount(e.changed);
        sleepUntil(e.changed, [&] { return e.workersDone.load(std::memory_order_acquire) == e.workerCount; });
        if (failed(e, generation)) {
            // The bands already published may still be going up.
            sleepUntil(e.changed, [&] { return e.uploadedGeneration.load(std::memory_order_acquire) == generation; });
            releaseWorkerObjects(w);
        }
        w.state.store(Idle, std::memory_order_release);
        w.doneGeneration.store(generation, std::memory_order_release);
        raiseWakeCount(e.changed);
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

bool startWorker(Worker& w, EyeWork& e, int index)
{
    w.work = &e;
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
bool claimWorker(Worker& w, EyeWork& e, int index)
{
    int idle = Idle;
    if (w.state.compare_exchange_strong(idle, Busy))
        return true;
    if (w.thread)
        joinWorker(w); // leaving on its own: it is past its last frame
    return startWorker(w, e, index);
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

// The count moves before the sleepers are read, and a sleeper is counted before it
// reads the count (both sequentially consistent): either the mover sees the
// sleeper, or the sleeper sees the move. A sleeper counted holds the lock until it
// sleeps, so the mover's lock waits for that.
void raiseWakeCount(WakeCount& wake)
{
    wake.count.fetch_add(1);
    if (wake.sleepers.load() == 0)
        return;
    AcquireSRWLockExclusive(&wake.lock);
    ReleaseSRWLockExclusive(&wake.lock);
    WakeAllConditionVariable(&wake.moved);
}

void sleepWhileUnmoved(WakeCount& wake, unsigned seen)
{
    AcquireSRWLockExclusive(&wake.lock);
    wake.sleepers.fetch_add(1);
    while (wake.count.load() == seen)
        SleepConditionVariableSRW(&wake.moved, &wake.lock, INFINITE, 0);
    wake.sleepers.fetch_sub(1);
    ReleaseSRWLockExclusive(&wake.lock);
}

int workersForOrder(const EyeWorkOrder& order)
{
    const int most = order.plan->scaled ? scaledWorkersPerEye : unscaledWorkersPerEye;
    return order.plan->bandCount < most ? order.plan->bandCount : most;
}

bool beginEyeWork(EyeWork& e, const EyeWorkOrder& order)
{
    if (!growPublished(e, order.plan->bandCount))
        return false;
    const int count = workersForOrder(order);
    int claimed = 0;
    for (; claimed < count; ++claimed)
        if (!claimWorker(e.workers[claimed], e, claimed))
            break;
    if (claimed < count) {
        for (int i = 0; i < claimed; ++i)
            e.workers[i].state.store(Idle);
        return false;
    }
    e.order = order;
    e.command = WorkerCommand::Copy;
    e.workerCount = count;
    e.workersDone.store(0, std::memory_order_relaxed);
    e.generation += 1;
    // The wake's lock orders these writes before the worker's reads.
    for (int i = 0; i < count; ++i)
        wake(e.workers[i]);
    return true;
}

const uint32_t* publishedBand(EyeWork& e, int band)
{
    if (e.published[band].load(std::memory_order_acquire) != e.generation)
        return nullptr;
    return e.bandTexels[band];
}

bool eyeWorkFailed(const EyeWork& e) { return failed(e, e.generation); }

CopyOutcome finishEyeWork(EyeWork& e)
{
    const unsigned generation = e.generation;
    e.uploadedGeneration.store(generation, std::memory_order_release);
    raiseWakeCount(e.changed);
    for (int i = 0; i < e.workerCount; ++i) {
        Worker& w = e.workers[i];
        sleepUntil(e.changed, [&] { return w.doneGeneration.load(std::memory_order_acquire) == generation; });
    }
    CopyOutcome outcome;
    outcome.began = e.readyGeneration.load(std::memory_order_acquire) == generation;
    outcome.whole = !failed(e, generation);
    return outcome;
}

void stopCaptureWorkers(EyeWork& e)
{
    e.command = WorkerCommand::Quit;
    for (Worker& w : e.workers) {
        if (!w.thread)
            continue;
        int idle = Idle;
        if (w.state.compare_exchange_strong(idle, Busy))
            wake(w);
        joinWorker(w);
    }
    e.command = WorkerCommand::Copy;
    forgetCaptureWorkers(e);
}

void forgetCaptureWorkers(EyeWork& e)
{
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
