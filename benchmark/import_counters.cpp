/*
 * Puts wrappers in place of a module's imported allocation functions, BitBlt and glTexSubImage2D.
 * An allocation wrapper adds one to the counters of the native selected by setCountedNative and
 * then forwards; the two stage wrappers add their elapsed ticks to a running total.
 * installImportCounters has to run first, and the caller then switches the selected native around
 * each call it wants attributed. Counts and ticks pile up in globals until resetImportCounters, so
 * a per-frame figure is the difference of two readings or a total divided by the frames.
 */
#include "benchmark/import_counters.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// Doubles as the index into counts, which needs one entry per enumerator of Native. Allocations
// made while None is selected land in entry 0.
Native counted = Native::None;
AllocationCounts counts[3];
// Raw performance-counter ticks: entry 0 for BitBlt, entry 1 for glTexSubImage2D. They are summed
// whichever native is selected.
LARGE_INTEGER stageTicks[2];

AllocationCounts& current() { return counts[static_cast<int>(counted)]; }

// Time spent inside a forwarded call, added to one stage.
struct StageTimer {
    explicit StageTimer(int stage) : stage_(stage) { QueryPerformanceCounter(&start_); }
    // The destructor runs after the wrapper's return expression has been evaluated, so the
    // forwarded call lies wholly inside the interval.
    ~StageTimer()
    {
        LARGE_INTEGER end;
        QueryPerformanceCounter(&end);
        stageTicks[stage_].QuadPart += end.QuadPart - start_.QuadPart;
    }
    int stage_;
    LARGE_INTEGER start_;
};

using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using StrdupFn = char*(__cdecl*)(const char*);
// The functions the wrappers forward to, each handed to hookImport together with its wrapper. A
// wrapper calls through its pointer unchecked, so it must be set before the wrapper can be
// reached.
MallocFn realMalloc;
CallocFn realCalloc;
ReallocFn realRealloc;
StrdupFn realStrdup;
decltype(&HeapAlloc) realHeapAlloc;
decltype(&HeapReAlloc) realHeapReAlloc;
decltype(&GlobalAlloc) realGlobalAlloc;
decltype(&LocalAlloc) realLocalAlloc;
decltype(&VirtualAlloc) realVirtualAlloc;
decltype(&BitBlt) realBitBlt;
decltype(&glTexSubImage2D) realGlTexSubImage2D;

// Counted before forwarding, so a request that fails counts too. A heap call that the C runtime
// makes to serve this one goes through its own imports and is not counted again.
void* __cdecl countMalloc(size_t n)
{
    ++current().malloc;
    return realMalloc(n);
}
void* __cdecl countCalloc(size_t n, size_t size)
{
    ++current().calloc;
    return realCalloc(n, size);
}
void* __cdecl countRealloc(void* p, size_t n)
{
    ++current().realloc;
    return realRealloc(p, n);
}
char* __cdecl countStrdup(const char* s)
{
    ++current().strdup;
    return realStrdup(s);
}
LPVOID WINAPI countHeapAlloc(HANDLE heap, DWORD flags, SIZE_T n)
{
    ++current().heapAlloc;
    return realHeapAlloc(heap, flags, n);
}
LPVOID WINAPI countHeapReAlloc(HANDLE heap, DWORD flags, LPVOID p, SIZE_T n)
{
    ++current().heapReAlloc;
    return realHeapReAlloc(heap, flags, p, n);
}
HGLOBAL WINAPI countGlobalAlloc(UINT flags, SIZE_T n)
{
    ++current().globalAlloc;
    return realGlobalAlloc(flags, n);
}
HLOCAL WINAPI countLocalAlloc(UINT flags, SIZE_T n)
{
    ++current().localAlloc;
    return realLocalAlloc(flags, n);
}
LPVOID WINAPI countVirtualAlloc(LPVOID p, SIZE_T n, DWORD type, DWORD protect)
{
    ++current().virtualAlloc;
    return realVirtualAlloc(p, n, type, protect);
}

BOOL WINAPI timeBitBlt(HDC to, int x, int y, int w, int h, HDC from, int x1, int y1, DWORD rop)
{
    StageTimer timer(0);
    return realBitBlt(to, x, y, w, h, from, x1, y1, rop);
}
// Measures how long the call holds the calling thread; work the driver defers past the return is
// not in it.
void WINAPI timeGlTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                                GLenum type, const void* pixels)
{
    StageTimer timer(1);
    realGlTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
}

double ticksToMs(LARGE_INTEGER ticks)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(ticks.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

long AllocationCounts::total() const
{
    return malloc + calloc + realloc + strdup + heapAlloc + heapReAlloc + globalAlloc + localAlloc + virtualAlloc;
}

// Functions with no calls are left out. Five malloc calls and two HeapAlloc calls over 2 frames
// read "malloc 2.5, HeapAlloc 1". frames must be above zero.
std::string AllocationCounts::describe(int frames) const
{
    std::string text;
    const auto add = [&text, frames](const char* name, long n) {
        if (!n)
            return;
        char count[32];
        std::snprintf(count, sizeof count, " %g", static_cast<double>(n) / frames);
        text += (text.empty() ? "" : ", ") + std::string(name) + count;
    };
    add("malloc", malloc);
    add("calloc", calloc);
    add("realloc", realloc);
    add("_strdup", strdup);
    add("HeapAlloc", heapAlloc);
    add("HeapReAlloc", heapReAlloc);
    add("GlobalAlloc", globalAlloc);
    add("LocalAlloc", localAlloc);
    add("VirtualAlloc", virtualAlloc);
    return text.empty() ? "none" : text;
}

std::vector<std::string> installImportCounters(HMODULE module, std::string& problem)
{
    std::vector<std::string> imported;
    // Only functions that were found in the import table are listed, so a caller can tell "not
    // imported" from "imported but never called".
    const auto note = [&imported](bool found, const char* name) {
        if (found)
            imported.push_back(name);
    };
    note(hookImport(module, "msvcrt.dll", "malloc", realMalloc, &countMalloc), "malloc");
    note(hookImport(module, "msvcrt.dll", "calloc", realCalloc, &countCalloc), "calloc");
    note(hookImport(module, "msvcrt.dll", "realloc", realRealloc, &countRealloc), "realloc");
    note(hookImport(module, "msvcrt.dll", "_strdup", realStrdup, &countStrdup), "_strdup");
    note(hookImport(module, "kernel32.dll", "HeapAlloc", realHeapAlloc, &countHeapAlloc), "HeapAlloc");
    note(hookImport(module, "kernel32.dll", "HeapReAlloc", realHeapReAlloc, &countHeapReAlloc), "HeapReAlloc");
    note(hookImport(module, "kernel32.dll", "GlobalAlloc", realGlobalAlloc, &countGlobalAlloc), "GlobalAlloc");
    note(hookImport(module, "kernel32.dll", "LocalAlloc", realLocalAlloc, &countLocalAlloc), "LocalAlloc");
    note(hookImport(module, "kernel32.dll", "VirtualAlloc", realVirtualAlloc, &countVirtualAlloc), "VirtualAlloc");
    // The capture stages are required, unlike the allocation functions. When BitBlt is missing,
    // the second hook is not tried; the message is the same for either one. The allocation hooks
    // made above stay in place even though the list comes back empty.
    if (!hookImport(module, "gdi32.dll", "BitBlt", realBitBlt, &timeBitBlt) ||
        !hookImport(module, "opengl32.dll", "glTexSubImage2D", realGlTexSubImage2D, &timeGlTexSubImage2D)) {
        problem = "ZarnikVR.dll does not import BitBlt and glTexSubImage2D";
        return {};
    }
    return imported;
}

// Stays in force until the next call, so callers set None again once the native returns.
void setCountedNative(Native native) { counted = native; }

AllocationCounts allocationsOf(Native native) { return counts[static_cast<int>(native)]; }

// Totals since the last reset, not per frame: take one reading before and one after, and subtract.
StageTimes stageTimes() { return {ticksToMs(stageTicks[0]), ticksToMs(stageTicks[1])}; }

// Clears the figures only; the hooks and the selected native stay as they are.
void resetImportCounters()
{
    for (AllocationCounts& c : counts)
        c = AllocationCounts();
    for (LARGE_INTEGER& t : stageTicks)
        t.QuadPart = 0;
}

} // namespace bench
