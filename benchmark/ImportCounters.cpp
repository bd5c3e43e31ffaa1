/*
 * Counts the heap allocations and times the graphics calls that one loaded module makes, by
 * swapping entries of its import table for wrappers that forward to the real functions.
 * installImportCounters patches the table through hook and patchImport; from then on the wrappers
 * add to counts, under whichever Native setCountedNative chose last, and to stageTicks.
 * allocationsOf and stageTimes read the totals back, and resetImportCounters zeroes them without
 * undoing the patches. Install once per module: a second pass would find the wrappers in the table
 * and store them as the real functions, so they would call themselves.
 */
#include "ImportCounters.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

template <typename T>
T* at(HMODULE module, DWORD rva)
{
    // An RVA is a byte offset from the module's load address, which is what an HMODULE holds, so
    // the sum is done on a byte pointer.
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// Selects the entry of counts that the wrappers add to. Native's values index that array directly,
// so they must stay within 0 to 2.
Native counted = Native::None;
AllocationCounts counts[3];
// Indexed by the stage numbers the wrappers pass: 0 for BitBlt, 1 for GetDIBits, 2 for
// glDrawPixels. stageTimes returns them in that order.
LARGE_INTEGER stageTicks[3];

AllocationCounts& current() { return counts[static_cast<int>(counted)]; }

// Time spent inside a forwarded call, added to one stage.
struct StageTimer {
    explicit StageTimer(int stage) : stage_(stage) { QueryPerformanceCounter(&start_); }
    // Runs after the wrapper's return value has been worked out, so the forwarded call lies wholly
    // between the two counter readings.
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
// hook fills these with the addresses it takes out of the import table. One stays null when the
// module does not import that function, and then no table entry leads to its wrapper.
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
decltype(&GetDIBits) realGetDIBits;
decltype(&glDrawPixels) realGlDrawPixels;

// The wrappers keep the signature and calling convention of what they replace, because the
// module's call sites are already compiled for them. The counting ones add before they forward, so
// a request that fails is counted too.
void* __cdecl countMalloc(size_t n) { ++current().malloc; return realMalloc(n); }
void* __cdecl countCalloc(size_t n, size_t size) { ++current().calloc; return realCalloc(n, size); }
void* __cdecl countRealloc(void* p, size_t n) { ++current().realloc; return realRealloc(p, n); }
char* __cdecl countStrdup(const char* s) { ++current().strdup; return realStrdup(s); }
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
HGLOBAL WINAPI countGlobalAlloc(UINT flags, SIZE_T n) { ++current().globalAlloc; return realGlobalAlloc(flags, n); }
HLOCAL WINAPI countLocalAlloc(UINT flags, SIZE_T n) { ++current().localAlloc; return realLocalAlloc(flags, n); }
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
int WINAPI timeGetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage)
{
    StageTimer timer(1);
    return realGetDIBits(dc, bitmap, start, lines, bits, info, usage);
}
void WINAPI timeGlDrawPixels(GLsizei w, GLsizei h, GLenum format, GLenum type, const void* pixels)
{
    StageTimer timer(2);
    realGlDrawPixels(w, h, format, type, pixels);
}

template <typename Function>
bool hook(HMODULE module, const char* dll, const char* name, Function& real, Function replacement)
{
    // Null means the module has no such import by name, and nothing was patched.
    real = reinterpret_cast<Function>(patchImport(module, dll, name, reinterpret_cast<void*>(replacement)));
    return real != nullptr;
}

double ticksToMs(LARGE_INTEGER ticks)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // At 10,000,000 ticks a second, 25,000 ticks give 2.5 ms.
    return 1000.0 * static_cast<double>(ticks.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

long AllocationCounts::total() const
{
    // A number of calls, not of bytes. Only the module's own imports are patched, so a HeapAlloc
    // made inside msvcrt on behalf of malloc does not add a second count.
    return malloc + calloc + realloc + strdup + heapAlloc + heapReAlloc + globalAlloc + localAlloc + virtualAlloc;
}

std::string AllocationCounts::describe(int frames) const
{
    std::string text;
    const auto add = [&text, frames](const char* name, long n) {
        if (!n)
            return;
        char count[32];
        // Dividing as double keeps the fraction: 250 calls over 100 frames print as 2.5. frames
        // must not be 0.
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
    const auto note = [&imported](bool found, const char* name) {
        if (found)
            imported.push_back(name);
    };
    note(hook(module, "msvcrt.dll", "malloc", realMalloc, &countMalloc), "malloc");
    note(hook(module, "msvcrt.dll", "calloc", realCalloc, &countCalloc), "calloc");
    note(hook(module, "msvcrt.dll", "realloc", realRealloc, &countRealloc), "realloc");
    note(hook(module, "msvcrt.dll", "_strdup", realStrdup, &countStrdup), "_strdup");
    note(hook(module, "kernel32.dll", "HeapAlloc", realHeapAlloc, &countHeapAlloc), "HeapAlloc");
    note(hook(module, "kernel32.dll", "HeapReAlloc", realHeapReAlloc, &countHeapReAlloc), "HeapReAlloc");
    note(hook(module, "kernel32.dll", "GlobalAlloc", realGlobalAlloc, &countGlobalAlloc), "GlobalAlloc");
    note(hook(module, "kernel32.dll", "LocalAlloc", realLocalAlloc, &countLocalAlloc), "LocalAlloc");
    note(hook(module, "kernel32.dll", "VirtualAlloc", realVirtualAlloc, &countVirtualAlloc), "VirtualAlloc");
    // A missing allocator is merely left out of the list, but all three stage functions are
    // required. The chain stops at the first one missing, and the entries patched before it stay
    // patched.
    if (!hook(module, "gdi32.dll", "BitBlt", realBitBlt, &timeBitBlt) ||
        !hook(module, "gdi32.dll", "GetDIBits", realGetDIBits, &timeGetDIBits) ||
        !hook(module, "opengl32.dll", "glDrawPixels", realGlDrawPixels, &timeGlDrawPixels)) {
        problem = "ZarnikVR.dll does not import BitBlt, GetDIBits and glDrawPixels";
        return {};
    }
    return imported;
}

void setCountedNative(Native native) { counted = native; }

AllocationCounts allocationsOf(Native native) { return counts[static_cast<int>(native)]; }

StageTimes stageTimes() { return {ticksToMs(stageTicks[0]), ticksToMs(stageTicks[1]), ticksToMs(stageTicks[2])}; }

void resetImportCounters()
{
    for (AllocationCounts& c : counts)
        c = AllocationCounts();
    for (LARGE_INTEGER& t : stageTicks)
        t.QuadPart = 0;
}

void* patchImport(HMODULE module, const char* dllName, const char* functionName, void* replacement)
{
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(module);
    auto* nt = at<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A module without an import directory has nothing to patch.
    if (directory.VirtualAddress == 0)
        return nullptr;
    // The descriptor array has no stored length; an entry with a zero Name ends it.
    for (auto* import = at<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); import->Name; ++import) {
        // DLL names are compared without regard to case, function names below exactly. Without
        // OriginalFirstThunk there are no names left to search, since the loader has overwritten
        // FirstThunk with addresses.
        if (lstrcmpiA(at<char>(module, import->Name), dllName) != 0 || !import->OriginalFirstThunk)
            continue;
        auto* addresses = at<IMAGE_THUNK_DATA>(module, import->FirstThunk);
        auto* names = at<IMAGE_THUNK_DATA>(module, import->OriginalFirstThunk);
        // The two arrays run in parallel: names[i] tells which function addresses[i] points to.
        for (int i = 0; addresses[i].u1.Function; ++i) {
            // An import by ordinal carries no name, so its AddressOfData must not be followed.
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal))
                continue;
            auto* byName = at<IMAGE_IMPORT_BY_NAME>(module, names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), functionName) != 0)
                continue;
            void** entry = reinterpret_cast<void**>(&addresses[i].u1.Function);
            void* original = *entry;
            DWORD protection = 0;
            // The table may be on a read-only page, where the write would fault. The old
            // protection is kept and put back straight after.
            VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
            *entry = replacement;
            // VirtualProtect fails without somewhere to store the previous protection, so the same
            // variable is passed again.
            VirtualProtect(entry, sizeof *entry, protection, &protection);
            return original;
        }
    }
    return nullptr;
}

} // namespace bench
