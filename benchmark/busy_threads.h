// The host's own work beside the library: threads of the benchmark's process that
// spin until they are stopped. Each keeps count of the processor time it used, so
// that the library's share of the process's time can still be told.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

namespace bench {

class BusyThreads {
public:
    // `count` threads spinning from now on (0: none).
    explicit BusyThreads(int count);
    // Stops and joins them.
    ~BusyThreads();
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

private:
    struct Spinner {
        HANDLE thread = nullptr;
        std::atomic<long long> cpuMicroseconds{0};
    };
    static DWORD WINAPI spin(void* spinner);

    std::vector<std::unique_ptr<Spinner>> spinners_;
};

// The process's processor time so far, less what busy threads used: the
// library's, the benchmark's and the driver's threads.
double workCpuMs();

} // namespace bench
