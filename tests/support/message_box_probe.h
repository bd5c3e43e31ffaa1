// Runs a program in a child process and answers the one error box it is expected
// to show: waits for a dialog (class "#32770") of that process with the given
// caption, reads its text (static control 0xFFFF), presses OK, and waits for the
// program to end. The child runs with ZARNIK_NO_BOX_WATCHDOG=1, so a test program
// used as the child does not treat the box as a failure. Its standard error goes to a
// file, read back into the result.
#pragma once

#include <windows.h>

#include <string>

struct MessageBoxProbeResult {
    bool started = false;  // CreateProcess succeeded
    bool boxFound = false; // a box with the caption appeared before the timeout
    std::string text;      // the box's text
    bool exited = false;   // the program ended before the timeout (else it was terminated)
    DWORD exitCode = 0;    // valid when exited
    std::string errors;    // what the program wrote to its standard error
};

// arguments is the command-line tail after the program's own quoted name. The
// timeout covers the whole run: start, box, and exit. It stays below the test bed's
// silence bound, so that a child that hangs fails here, with what was seen of it.
MessageBoxProbeResult runAndAnswerMessageBox(const std::wstring& program, const std::wstring& arguments,
                                             const std::string& caption, DWORD timeoutMs = 20000);

// The full path of a file in the folder of the running program.
std::wstring programBesideThisOne(const std::wstring& fileName);
