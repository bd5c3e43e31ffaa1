// Hooks in a module's import address table, so a test can watch what the product
// library calls in the system DLLs (GDI objects, device contexts, global memory,
// GL contexts) without faking any of them: each hook counts and forwards. A test
// can also make the next calls of one function fail, as the system would.
#pragma once

#include <windows.h>

#include "instrumentation/import_patch.h"

// Live handles the product library has made and not yet released, by kind, with the
// totals of calls. Installed on one module once; counts from then on.
struct SystemObjectCounts {
    long windowDcsGot = 0, windowDcsReleased = 0;     // GetDC / ReleaseDC
    long memoryDcsMade = 0, memoryDcsDeleted = 0;     // CreateCompatibleDC / DeleteDC
    long bitmapsMade = 0, objectsDeleted = 0;         // CreateCompatibleBitmap + CreateDIBSection / DeleteObject
    long dibSectionsMade = 0;                         // CreateDIBSection alone
    long globalBlocksMade = 0, globalBlocksFreed = 0; // GlobalAlloc / GlobalFree
    long glContextsMade = 0, glContextsDeleted = 0; // wglCreateContext + wglCreateContextAttribsARB / wglDeleteContext
    long bitBlts = 0;                               // BitBlt calls that copied
    long unflushedReads = 0;               // a BitBlt or glTexSubImage2D after a BitBlt with no GdiFlush between
    long badDeletes = 0;                   // DeleteObject of a bitmap still selected in a memory DC, or that failed
    long threadsStarted = 0;               // CreateThread calls that started one, once hookThreadStarts is in
    long rgbaUploads = 0, bgraUploads = 0; // glTexSubImage2D calls by the form of their texels
    // BitBlt calls that began, for failNextCalls' window, after the last failure it
    // gave: copies the capture goes on with once it knows it has failed.
    long bitBltsAfterFailure = 0;
    long conditionWaitsEndedEarly = 0; // waits endConditionWaitsAfter cut short, once hookConditionWaits is in
};

// Hooks the functions above in `module`'s imports (wglCreateContextAttribsARB
// through its wglGetProcAddress), SelectObject, BitBlt, GdiFlush and
// glTexSubImage2D. Returns false when GetDC, CreateCompatibleDC, CreateDIBSection or
// a GL context maker is not imported; any other function that is not imported
// counts 0.
bool watchSystemObjects(HMODULE module);
SystemObjectCounts systemObjectCounts();

// Hooks CreateThread in `module`'s imports, for failNextCalls; false when it is not
// imported.
bool hookThreadStarts(HMODULE module);

// Hooks SleepConditionVariableSRW in `module`'s imports, for endConditionWaitsAfter;
// false when it is not imported.
bool hookConditionWaits(HMODULE module);

// From now on, a condition-variable wait of the module that asks for more than
// `milliseconds` and is not woken within them answers then as timed out, as a wait
// may (Windows documents that such a wait can end early); 0 lets every wait run as
// asked.
void endConditionWaitsAfter(DWORD milliseconds);

// After `passing` calls that go through, the next `calls` calls of the function
// fail without reaching the system: BitBlt returns FALSE, SelectObject and the makers
// return null.
// With `onlyFor`, only calls made on a thread while it holds a DC of that window
// count (the capture's eyes may copy at the same time, each on threads of its own).
// CreateThread fails when it is hooked (hookThreadStarts), returning null.
enum class FailingCall { BitBlt, CreateCompatibleDC, CreateDIBSection, CreateThread, SelectObject };
void failNextCalls(FailingCall function, int calls, int passing = 0, HWND onlyFor = nullptr);

// After `passing` BitBlt calls that go through, runs `action` once, on the thread
// that makes the next call, before that call reaches the system: a test's way to
// change a window in the middle of a capture.
// `onlyFor` as for failNextCalls.
void runBeforeBitBlt(int passing, void (*action)(void*), void* context, HWND onlyFor = nullptr);
