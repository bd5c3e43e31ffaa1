// zarnik-check.txt, written beside the program line by line and flushed at once:
// the process may end at any moment (the library's error box ends it, the watchdog
// ends a step that hangs), and what was learnt until then must be in the file. Every
// line is also printed. UTF-8, LF line ends. Safe to use from any thread.
#pragma once

#include <string>

namespace check {

// Exit statuses; the library itself ends the process with -1 after its error box.
enum ExitStatus {
    passed = 0,
    cannotRun = 1, // no library beside the program, no display, unusable report folder
    badArguments = 2,
    vrInitThrew = 3, // no headset session, or a box's failure thrown under ZARNIK_VR_STARTUP_FAILURE=exception
    stepHung = 4,    // a call did not return within its bound
    jniMisuse = 5,   // the library broke the JNI rules a JVM enforces
    libraryBoxStatus = -1,
};

// Opens the report; false (with the reason printed) when the file cannot be made.
bool openReport(const std::wstring& path);

// "name: value" lines, formatted like printf.
void reportLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The one "ended:" line and the verdict. The first call wins and returns true;
// later calls (a watchdog racing the main thread) write nothing.
bool reportEnd(const std::string& howItEnded, int status);
// The status of the reportEnd that won; `passed` before any.
int reportedStatus();

} // namespace check
