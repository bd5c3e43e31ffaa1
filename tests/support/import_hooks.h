// Hooks in a module's import address table, so a test can watch what the product
// library calls in the system DLLs (GDI objects, device contexts, global memory,
// GL contexts) without faking any of them: each hook counts and forwards.
#pragma once

#include <windows.h>

#include "import_patch.h"

// Live handles the product library has made and not yet released, by kind, with the
// totals of calls. Installed on one module once; counts from then on.
struct SystemObjectCounts {
    long windowDcsGot = 0, windowDcsReleased = 0;   // GetDC / ReleaseDC
    long memoryDcsMade = 0, memoryDcsDeleted = 0;   // CreateCompatibleDC / DeleteDC
    long bitmapsMade = 0, objectsDeleted = 0;       // CreateCompatibleBitmap / DeleteObject
    long globalBlocksMade = 0, globalBlocksFreed = 0; // GlobalAlloc / GlobalFree
    long glContextsMade = 0, glContextsDeleted = 0; // wglCreateContext + wglCreateContextAttribsARB / wglDeleteContext
};

// Hooks the functions above in `module`'s imports (wglCreateContextAttribsARB
// through its wglGetProcAddress). Returns false when a function that makes one of
// them is not imported; a release that is not imported counts 0.
bool watchSystemObjects(HMODULE module);
SystemObjectCounts systemObjectCounts();
