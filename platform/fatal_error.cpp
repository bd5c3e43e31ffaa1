/*
 * Shows the message, then ends the process once the box is closed.
 */
#include "platform/fatal_error.h"

#include <windows.h>

#include <cstdlib>

void fatalError(const char* message)
{
    MessageBoxA(nullptr, message, "Tarnwick", MB_ICONERROR);
    std::exit(-1);
}
