// Counting and timing wrappers put into ZarnikVR.dll's import address table: every
// heap allocation the library asks of the C runtime or of Windows, and the time it
// spends in the two stages of its capture (BitBlt, glTexSubImage2D).
// The library's own code is untouched; each wrapper forwards to the system.
#pragma once

#include <windows.h>

#include "instrumentation/import_patch.h"

#include <string>
#include <vector>

namespace bench {

// The native whose calls are being counted (set around each call).
enum class Native { None, GetEyeTransforms, SubmitFrame };

struct AllocationCounts {
    long malloc = 0, calloc = 0, realloc = 0, strdup = 0; // msvcrt (operator new ends in malloc)
    long heapAlloc = 0, heapReAlloc = 0, globalAlloc = 0, localAlloc = 0, virtualAlloc = 0;
    long total() const;
    // Per frame over `frames` frames: "GlobalAlloc 2" or "none".
    std::string describe(int frames) const;
};

struct StageTimes {
    double bitBltMs = 0.0, uploadMs = 0.0;
};

// Patches the imports of `module`; returns the names of the allocation functions
// it imports (the others cannot be called by it), or an empty list with `problem`
// set when a capture stage function is not imported.
std::vector<std::string> installImportCounters(HMODULE module, std::string& problem);

void setCountedNative(Native native);
AllocationCounts allocationsOf(Native native);
StageTimes stageTimes();
void resetImportCounters();

} // namespace bench
