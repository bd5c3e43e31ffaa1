/*
 * Keeps threads spinning on their own processor clocks and tells their time apart from the rest of
 * the process's. Each thread publishes its use in its Spinner; the constructor lists those
 * counters, and workCpuMs takes their sum off the process total. The destructor joins the threads
 * and moves their final counts into a lasting total, under the same lock, so no reader sees a
 * count twice or not at all.
 */
#include "benchmark/busy_threads.h"

#include "benchmark/cpu_clock.h"

namespace bench {

namespace {

std::atomic<bool> spinning{false};
// What stopped threads used, and the running ones' own counts.
std::atomic<long long> stoppedMicroseconds{0};
SRWLOCK listLock = SRWLOCK_INIT;
std::vector<std::atomic<long long>*> running;

} // namespace

DWORD WINAPI BusyThreads::spin(void* parameter)
{
    Spinner& s = *static_cast<Spinner*>(parameter);
    const double start = threadCpuMs();
    // The clock itself is the spin: each turn leaves the count at most one system
    // call behind.
    while (spinning.load(std::memory_order_relaxed))
        s.cpuMicroseconds.store(static_cast<long long>((threadCpuMs() - start) * 1000.0), std::memory_order_relaxed);
    return 0;
}

BusyThreads::BusyThreads(int count)
{
    if (count <= 0)
        return;
    spinning.store(true);
    AcquireSRWLockExclusive(&listLock);
    for (int i = 0; i < count; ++i) {
        auto spinner = std::make_unique<Spinner>();
        spinner->thread = CreateThread(nullptr, 64 * 1024, spin, spinner.get(), 0, nullptr);
        // A thread that cannot be made is left out, so fewer than count may spin.
        if (!spinner->thread)
            continue;
        running.push_back(&spinner->cpuMicroseconds);
        spinners_.push_back(std::move(spinner));
    }
    ReleaseSRWLockExclusive(&listLock);
}

BusyThreads::~BusyThreads()
{
    if (spinners_.empty())
        return;
    // Must come before the waits, which would otherwise never end.
    spinning.store(false);
    AcquireSRWLockExclusive(&listLock);
    for (auto& spinner : spinners_) {
        WaitForSingleObject(spinner->thread, INFINITE);
        CloseHandle(spinner->thread);
        stoppedMicroseconds += spinner->cpuMicroseconds.load();
    }
    running.clear();
    ReleaseSRWLockExclusive(&listLock);
}

double workCpuMs()
{
    long long busy = stoppedMicroseconds.load();
    AcquireSRWLockShared(&listLock);
    for (const std::atomic<long long>* count : running)
        busy += count->load(std::memory_order_relaxed);
    ReleaseSRWLockShared(&listLock);
    return processCpuMs() - busy / 1000.0;
}

} // namespace bench
