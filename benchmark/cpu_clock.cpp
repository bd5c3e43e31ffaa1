#include "benchmark/cpu_clock.h"

#include <windows.h>

namespace bench {

namespace {

bool underWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

const long processClock = 2, threadClock = 3; // CLOCK_PROCESS_CPUTIME_ID, CLOCK_THREAD_CPUTIME_ID

// Wine answers GetProcessTimes and GetThreadTimes from /proc in 10 ms ticks, coarser
// than a frame. Its programs are Linux processes, so the kernel's own clocks are one
// system call away: clock_gettime, the 32-bit call 265 through int 0x80 with 32-bit
// fields, the 64-bit call 228 through syscall with 64-bit ones (int 0x80 would cut
// the pointer to 32 bits).
bool linuxCpuClock(long clock, double& ms)
{
#if defined(__x86_64__)
    struct {
        long long seconds, nanoseconds;
    } time = {0, 0};
    long long result = -1;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(228LL), "D"(static_cast<long long>(clock)), "S"(&time)
                 : "rcx", "r11", "memory");
#else
    struct {
        long seconds, nanoseconds;
    } time = {0, 0};
    long result = -1;
    asm volatile("int $0x80" : "=a"(result) : "a"(265), "b"(clock), "c"(&time) : "memory");
#endif
    if (result != 0)
        return false;
    ms = time.seconds * 1000.0 + time.nanoseconds / 1e6;
    return true;
}

} // namespace

double processCpuMs()
{
    static const bool wine = underWine();
    double ms = 0.0;
    if (wine && linuxCpuClock(processClock, ms))
        return ms;
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto hundredNs = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (hundredNs(kernel) + hundredNs(user)) / 1e4;
}

double threadCpuMs()
{
    static const bool wine = underWine();
    double ms = 0.0;
    if (wine && linuxCpuClock(threadClock, ms))
        return ms;
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto hundredNs = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (hundredNs(kernel) + hundredNs(user)) / 1e4;
}

} // namespace bench
