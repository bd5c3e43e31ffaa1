// Message boxes of a process, found, read and answered from another thread or
// process: under Xvfb nobody presses OK, and a box blocks its thread for ever.
// A message box is a dialog of class "#32770" whose text is its static control
// 0xFFFF.
#pragma once

#include <windows.h>

#include <string>

namespace hostkit {

struct ShownBox {
    HWND window = nullptr; // null when no box was found
    std::string caption;
    std::string text;
};

// The first visible message box of process `processId`; with `caption`, only a
// box of that caption.
ShownBox findMessageBox(DWORD processId, const char* caption = nullptr);

// Posted, not sent: a process that hangs must not hang the one answering it.
void pressOk(HWND box);

} // namespace hostkit
