/*
 * Counts what a module does with GDI, global memory, GL contexts, threads and condition waits, and
 * can make chosen calls fail or waits end early. The installing functions pass each hook and its
 * real pointer to hookImport; a call of the module then enters the hook, which may ask failsNow,
 * forwards through the real pointer and usually adds to counters. Hooks run on whichever thread
 * makes the call, so the counters are atomic, the map of DCs has a lock, and the flush and window
 * notes are thread_local.
 */
#include "tests/support/import_hooks.h"

#include <GL/gl.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Counters {
    std::atomic<long> windowDcsGot{0}, windowDcsReleased{0};
    std::atomic<long> memoryDcsMade{0}, memoryDcsDeleted{0};
    std::atomic<long> bitmapsMade{0}, objectsDeleted{0}, dibSectionsMade{0};
    std::atomic<long> globalBlocksMade{0}, globalBlocksFreed{0};
    std::atomic<long> glContextsMade{0}, glContextsDeleted{0};
    std::atomic<long> bitBlts{0}, unflushedReads{0}, badDeletes{0}, threadsStarted{0};
    std::atomic<long> rgbaUploads{0}, bgraUploads{0}, bitBltsAfterFailure{0}, conditionWaitsEndedEarly{0};
} counters;

// GDI may still be writing a DIB section's bits after BitBlt returns: until GdiFlush,
// neither the next copy nor an upload may take them. GDI batches per thread, and a
// capture worker flushes before it hands a band to the frame thread, which uploads
// it while the worker copies the next: the state is the thread's.
thread_local bool bitBltUnflushed = false;

// The memory DCs made and not yet deleted, each with the bitmap last selected in it,
// to tell whether a bitmap is still selected. Kept from the calls themselves: asking
// GDI (GetCurrentObject) would use a DC that another thread may be using, and under
// Wine a DC is one thread's at a time: that thread's own call on it fails meanwhile.
std::mutex memoryDcsLock;
std::map<HDC, HGDIOBJ> liveMemoryDcs;

// Indexed by FailingCall, from BitBlt at 0 to SelectObject at 4, like passingFirst; a further
// enumerator needs both arrays made longer.
std::atomic<int> failing[5];
// One filter serves all five functions, so a failNextCalls for one also changes the window for
// failures still armed on another. Null lets calls on every thread count.
std::atomic<HWND> failingOnlyFor{nullptr};
std::atomic<HWND> actionOnlyFor{nullptr};
// The window whose DC this thread holds, from GetDC to ReleaseDC.
thread_local HWND dcWindowOfThisThread = nullptr;

bool concerns(const std::atomic<HWND>& onlyFor)
{
    const HWND window = onlyFor.load();
    return !window || window == dcWindowOfThisThread;
}
std::atomic<int> bitBltsBeforeAction{-1};
void (*bitBltAction)(void*) = nullptr;
void* bitBltActionContext = nullptr;
std::atomic<int> passingFirst[5];
// Set once failNextCalls has failed a BitBlt, until it is called again.
std::atomic<bool> bitBltFailed{false};
std::atomic<DWORD> conditionWaitLimit{0};

// Decides whether this call is to fail, and uses up one pass or one failure. The passes go first:
// with passing 2 and calls 1, two calls return false, the third true and the fourth false. A call
// outside the window filter uses up neither.
bool failsNow(FailingCall function)
{
    if (!concerns(failingOnlyFor))
        return false;
    std::atomic<int>& passing = passingFirst[static_cast<int>(function)];
    // compare_exchange_weak reloads n when another thread got there first, so each pass goes to
    // one call and the loop never takes the count below 0.
    for (int n = passing.load(); n > 0;)
        if (passing.compare_exchange_weak(n, n - 1))
            return false;
    std::atomic<int>& left = failing[static_cast<int>(function)];
    int n = left.load();
    while (n > 0)
        if (left.compare_exchange_weak(n, n - 1))
            return true;
    return false;
}

decltype(&GetDC) realGetDC;
decltype(&ReleaseDC) realReleaseDC;
decltype(&CreateCompatibleDC) realCreateCompatibleDC;
decltype(&DeleteDC) realDeleteDC;
decltype(&SelectObject) realSelectObject;
decltype(&CreateCompatibleBitmap) realCreateCompatibleBitmap;
decltype(&CreateDIBSection) realCreateDIBSection;
decltype(&BitBlt) realBitBlt;
decltype(&CreateThread) realCreateThread;
decltype(&DeleteObject) realDeleteObject;
decltype(&GdiFlush) realGdiFlush;
decltype(&SleepConditionVariableSRW) realSleepConditionVariableSRW;
decltype(&glTexSubImage2D) realTexSubImage2D;
decltype(&GlobalAlloc) realGlobalAlloc;
decltype(&GlobalFree) realGlobalFree;
decltype(&wglCreateContext) realWglCreateContext;
decltype(&wglDeleteContext) realWglDeleteContext;
decltype(&wglGetProcAddress) realWglGetProcAddress;
typedef HGLRC(WINAPI* CreateContextAttribs)(HDC, HGLRC, const int*);
CreateContextAttribs realCreateContextAttribs;

void countIf(bool made, std::atomic<long>& counter)
{
    if (made)
        ++counter;
}

// The window is noted only when a DC was got. A second GetDC on the thread replaces the note, so
// onlyFor matches the latest window.
HDC WINAPI hookGetDC(HWND window)
{
    HDC dc = realGetDC(window);
    countIf(dc != nullptr, counters.windowDcsGot);
    if (dc)
        dcWindowOfThisThread = window;
    return dc;
}
int WINAPI hookReleaseDC(HWND window, HDC dc)
{
    int released = realReleaseDC(window, dc);
    if (window == dcWindowOfThisThread)
        dcWindowOfThisThread = nullptr;
    countIf(released != 0, counters.windowDcsReleased);
    return released;
}
HDC WINAPI hookCreateCompatibleDC(HDC dc)
{
    if (failsNow(FailingCall::CreateCompatibleDC))
        return nullptr;
    HDC made = realCreateCompatibleDC(dc);
    countIf(made != nullptr, counters.memoryDcsMade);
    if (made) {
        std::lock_guard<std::mutex> guard(memoryDcsLock);
        liveMemoryDcs[made] = nullptr;
    }
    return made;
}
HGDIOBJ WINAPI hookSelectObject(HDC dc, HGDIOBJ object)
{
    if (failsNow(FailingCall::SelectObject))
        return nullptr;
    HGDIOBJ previous = realSelectObject(dc, object);
    // SelectObject returns null when a bitmap could not be selected, so the map changes only on
    // success. Putting the DC's old bitmap back overwrites the entry, and the caller's own bitmap
    // can then be deleted without adding to badDeletes.
    if (previous && GetObjectType(object) == OBJ_BITMAP) {
        std::lock_guard<std::mutex> guard(memoryDcsLock);
        const auto live = liveMemoryDcs.find(dc);
        if (live != liveMemoryDcs.end())
            live->second = object;
    }
    return previous;
}
BOOL WINAPI hookDeleteDC(HDC dc)
{
    {
        // Erased before the real delete: once the DC is gone, the system may give the same handle
        // value to a CreateCompatibleDC on another thread, and erasing afterwards would drop that
        // new entry.
        std::lock_guard<std::mutex> guard(memoryDcsLock);
        liveMemoryDcs.erase(dc);
    }
    BOOL deleted = realDeleteDC(dc);
    countIf(deleted != FALSE, counters.memoryDcsDeleted);
    return deleted;
}
HBITMAP WINAPI hookCreateCompatibleBitmap(HDC dc, int w, int h)
{
    HBITMAP made = realCreateCompatibleBitmap(dc, w, h);
    countIf(made != nullptr, counters.bitmapsMade);
    return made;
}
HBITMAP WINAPI hookCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                    DWORD offset)
{
    // The real function also sets the bits pointer to null when it fails, so a caller that looks
    // at the pointer instead of the handle sees the failure too.
    if (failsNow(FailingCall::CreateDIBSection)) {
        if (bits)
            *bits = nullptr;
        return nullptr;
    }
    HBITMAP made = realCreateDIBSection(dc, info, usage, bits, section, offset);
    countIf(made != nullptr, counters.bitmapsMade);
    countIf(made != nullptr, counters.dibSectionsMade);
    return made;
}
BOOL WINAPI hookBitBlt(HDC to, int x, int y, int w, int h, HDC from, int fromX, int fromY, DWORD rop)
{
    // The action comes before failsNow, so it runs even when this call is then made to fail. With
    // passing 2, calls see 2, 1 and 0; the one that sees 0 runs it and leaves -1. If two threads
    // pass the >= 0 test together, fetch_sub still gives 0 to only one of them.
    if (concerns(actionOnlyFor) && bitBltsBeforeAction.load() >= 0 && bitBltsBeforeAction.fetch_sub(1) == 0)
        bitBltAction(bitBltActionContext);
    if (failsNow(FailingCall::BitBlt)) {
        bitBltFailed = true;
        return FALSE;
    }
    // Calls made to fail have already returned, so neither the first failure nor further ones in
    // the same run are counted.
    countIf(bitBltFailed && concerns(failingOnlyFor), counters.bitBltsAfterFailure);
    countIf(bitBltUnflushed, counters.unflushedReads);
    const BOOL copied = realBitBlt(to, x, y, w, h, from, fromX, fromY, rop);
    countIf(copied != FALSE, counters.bitBlts);
    if (copied)
        bitBltUnflushed = true;
    return copied;
}
BOOL WINAPI hookGdiFlush()
{
    bitBltUnflushed = false;
    return realGdiFlush();
}
void APIENTRY hookTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                                GLenum type, const void* pixels)
{
    // Checked before forwarding, because glTexSubImage2D reads client memory before it returns. A
    // format other than RGBA or BGRA adds to neither upload count.
    countIf(bitBltUnflushed, counters.unflushedReads);
    countIf(format == GL_RGBA, counters.rgbaUploads);
    countIf(format == GL_BGRA_EXT, counters.bgraUploads);
    realTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
}
HANDLE WINAPI hookCreateThread(SECURITY_ATTRIBUTES* security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                               void* parameter, DWORD flags, DWORD* id)
{
    if (failsNow(FailingCall::CreateThread))
        return nullptr;
    HANDLE started = realCreateThread(security, stack, start, parameter, flags, id);
    countIf(started != nullptr, counters.threadsStarted);
    return started;
}
BOOL WINAPI hookSleepConditionVariableSRW(CONDITION_VARIABLE* variable, SRWLOCK* lock, DWORD milliseconds, ULONG flags)
{
    const DWORD limit = conditionWaitLimit.load();
    // With a limit of 50, a wait for 20 goes through as asked and a wait for 1000 becomes one of
    // 50. INFINITE is the largest DWORD, so it is shortened too.
    if (limit == 0 || milliseconds <= limit)
        return realSleepConditionVariableSRW(variable, lock, milliseconds, flags);
    // The shortened wait is a real one: it releases and retakes the lock, and a timeout sets the
    // last error itself, so the caller sees an ordinary timeout.
    const BOOL woken = realSleepConditionVariableSRW(variable, lock, limit, flags);
    countIf(!woken, counters.conditionWaitsEndedEarly);
    return woken;
}
BOOL WINAPI hookDeleteObject(HGDIOBJ object)
{
    // Wine defers deleting a bitmap that is still selected and answers TRUE; Windows
    // refuses. Either way it is a fault of the caller.
    if (GetObjectType(object) == OBJ_BITMAP) {
        std::lock_guard<std::mutex> guard(memoryDcsLock);
        // A DC with no bitmap noted has null here, which cannot equal a bitmap's handle.
        for (const auto& [dc, selected] : liveMemoryDcs)
            countIf(selected == object, counters.badDeletes);
    }
    BOOL deleted = realDeleteObject(object);
    countIf(deleted != FALSE, counters.objectsDeleted);
    countIf(deleted == FALSE, counters.badDeletes);
    return deleted;
}
HGLOBAL WINAPI hookGlobalAlloc(UINT flags, SIZE_T bytes)
{
    HGLOBAL made = realGlobalAlloc(flags, bytes);
    countIf(made != nullptr, counters.globalBlocksMade);
    return made;
}
HGLOBAL WINAPI hookGlobalFree(HGLOBAL block)
{
    HGLOBAL left = realGlobalFree(block);
    // GlobalFree returns null on success and the handle on failure. Freeing null returns null as
    // well, hence the test on block.
    countIf(block != nullptr && left == nullptr, counters.globalBlocksFreed);
    return left;
}
HGLRC WINAPI hookWglCreateContext(HDC dc)
{
    HGLRC made = realWglCreateContext(dc);
    countIf(made != nullptr, counters.glContextsMade);
    return made;
}
BOOL WINAPI hookWglDeleteContext(HGLRC context)
{
    BOOL deleted = realWglDeleteContext(context);
    countIf(deleted != FALSE, counters.glContextsDeleted);
    return deleted;
}
HGLRC WINAPI hookCreateContextAttribs(HDC dc, HGLRC share, const int* attributes)
{
    HGLRC made = realCreateContextAttribs(dc, share, attributes);
    countIf(made != nullptr, counters.glContextsMade);
    return made;
}
PROC WINAPI hookWglGetProcAddress(LPCSTR name)
{
    PROC entry = realWglGetProcAddress(name);
    if (entry && std::strcmp(name, "wglCreateContextAttribsARB") == 0) {
        // wglCreateContextAttribsARB is an extension entry, looked up at run time, so it is caught
        // here and not in the import table. The driver's pointer is kept before the hook is handed
        // out, so hookCreateContextAttribs has something to forward to.
        realCreateContextAttribs = reinterpret_cast<CreateContextAttribs>(reinterpret_cast<void (*)()>(entry));
        return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(&hookCreateContextAttribs));
    }
    return entry;
}

} // namespace

bool watchSystemObjects(HMODULE module)
{
    // A release the module never imports is a release it never makes: its count
    // stays 0. Only the makers that the capture and the context use must be there.
    hookImport(module, "user32.dll", "ReleaseDC", realReleaseDC, &hookReleaseDC);
    hookImport(module, "gdi32.dll", "DeleteDC", realDeleteDC, &hookDeleteDC);
    hookImport(module, "gdi32.dll", "SelectObject", realSelectObject, &hookSelectObject);
    hookImport(module, "gdi32.dll", "DeleteObject", realDeleteObject, &hookDeleteObject);
    hookImport(module, "kernel32.dll", "GlobalFree", realGlobalFree, &hookGlobalFree);
    hookImport(module, "opengl32.dll", "wglDeleteContext", realWglDeleteContext, &hookWglDeleteContext);
    hookImport(module, "gdi32.dll", "CreateCompatibleBitmap", realCreateCompatibleBitmap, &hookCreateCompatibleBitmap);
    hookImport(module, "kernel32.dll", "GlobalAlloc", realGlobalAlloc, &hookGlobalAlloc);
    hookImport(module, "gdi32.dll", "BitBlt", realBitBlt, &hookBitBlt);
    hookImport(module, "gdi32.dll", "GdiFlush", realGdiFlush, &hookGdiFlush);
    hookImport(module, "opengl32.dll", "glTexSubImage2D", realTexSubImage2D, &hookTexSubImage2D);
    bool makers = true;
    // Unlike &&, &= runs each hookImport even after one has failed, so a false result still leaves
    // the imports that were found hooked.
    makers &= hookImport(module, "user32.dll", "GetDC", realGetDC, &hookGetDC);
    makers &= hookImport(module, "gdi32.dll", "CreateCompatibleDC", realCreateCompatibleDC, &hookCreateCompatibleDC);
    makers &= hookImport(module, "gdi32.dll", "CreateDIBSection", realCreateDIBSection, &hookCreateDIBSection);
    makers &= hookImport(module, "opengl32.dll", "wglCreateContext", realWglCreateContext, &hookWglCreateContext);
    makers &= hookImport(module, "opengl32.dll", "wglGetProcAddress", realWglGetProcAddress, &hookWglGetProcAddress);
    return makers;
}

bool hookThreadStarts(HMODULE module)
{
    return hookImport(module, "kernel32.dll", "CreateThread", realCreateThread, &hookCreateThread);
}

bool hookConditionWaits(HMODULE module)
{
    return hookImport(module, "kernel32.dll", "SleepConditionVariableSRW", realSleepConditionVariableSRW,
                      &hookSleepConditionVariableSRW);
}

void endConditionWaitsAfter(DWORD milliseconds) { conditionWaitLimit = milliseconds; }

// Each counter is read on its own, so the totals do not belong to one instant while the module's
// threads run; compare made with released once they are at rest.
SystemObjectCounts systemObjectCounts()
{
    SystemObjectCounts counts;
    counts.windowDcsGot = counters.windowDcsGot;
    counts.windowDcsReleased = counters.windowDcsReleased;
    counts.memoryDcsMade = counters.memoryDcsMade;
    counts.memoryDcsDeleted = counters.memoryDcsDeleted;
    counts.bitmapsMade = counters.bitmapsMade;
    counts.objectsDeleted = counters.objectsDeleted;
    counts.dibSectionsMade = counters.dibSectionsMade;
    counts.bitBlts = counters.bitBlts;
    counts.unflushedReads = counters.unflushedReads;
    counts.badDeletes = counters.badDeletes;
    counts.threadsStarted = counters.threadsStarted;
    counts.rgbaUploads = counters.rgbaUploads;
    counts.bgraUploads = counters.bgraUploads;
    counts.bitBltsAfterFailure = counters.bitBltsAfterFailure;
    counts.conditionWaitsEndedEarly = counters.conditionWaitsEndedEarly;
    counts.globalBlocksMade = counters.globalBlocksMade;
    counts.globalBlocksFreed = counters.globalBlocksFreed;
    counts.glContextsMade = counters.glContextsMade;
    counts.glContextsDeleted = counters.glContextsDeleted;
    return counts;
}

// Replaces the function's earlier passes and failures. With calls 0 the passes go to 0 as well, so
// nothing stays armed. Clearing bitBltFailed stops bitBltsAfterFailure growing until the next
// failure, but keeps its total.
void failNextCalls(FailingCall function, int calls, int passing, HWND onlyFor)
{
    failingOnlyFor = onlyFor;
    bitBltFailed = false;
    passingFirst[static_cast<int>(function)] = calls > 0 ? passing : 0;
    failing[static_cast<int>(function)] = calls;
}

void runBeforeBitBlt(int passing, void (*action)(void*), void* context, HWND onlyFor)
{
    actionOnlyFor = onlyFor;
    bitBltAction = action;
    bitBltActionContext = context;
    // Stored last because a count of 0 or more arms the hook: hookBitBlt reads the action and
    // context only after seeing it, perhaps on another thread.
    bitBltsBeforeAction = passing;
}
