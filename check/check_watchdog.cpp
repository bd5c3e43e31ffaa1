/*
 * A background thread polls the atomics that armWatchdog sets and ends the process once the
 * current step passes its deadline. Nothing is timed until startWatchdog has run; a null step
 * means that no step is armed.
 */
#include "check/check_watchdog.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "check/check_report.h"
#include "check/runtime_origin.h"
#include "hostkit/this_program.h"

namespace check {

namespace {

std::atomic<const char*> currentStep{nullptr};
std::atomic<unsigned> stepSeconds{0};
std::atomic<ULONGLONG> deadline{0};

DWORD WINAPI watch(LPVOID)
{
    for (;;) {
        Sleep(100);
        const char* step = currentStep.load();
        if (!step || GetTickCount64() < deadline.load())
            continue;
        // Comes before reportEnd so that the origin lines stand above the closing ones.
        reportRuntimeOrigin(StartUp::hung);
        if (reportEnd(std::string(step) + " did not return within " + std::to_string(stepSeconds.load()) + " s",
                      stepHung))
            hostkit::endProgram(stepHung);
        // The end was already reported (the library's error box) and its exit is
        // stuck: end with the status reported.
        hostkit::endProgram(reportedStatus());
    }
}

} // namespace

void startWatchdog()
{
    if (HANDLE thread = CreateThread(nullptr, 0, watch, nullptr, 0, nullptr))
        CloseHandle(thread);
}

void armWatchdog(const char* step, unsigned seconds)
{
    // The step is cleared first and published last, so a watcher that reads the new step also
    // reads its deadline.
    currentStep.store(nullptr);
    stepSeconds.store(seconds);
    deadline.store(GetTickCount64() + 1000ull * seconds);
    currentStep.store(step);
}

void disarmWatchdog() { currentStep.store(nullptr); }

} // namespace check
