/*
 * Redirects functions that a loaded module imports by overwriting entries of its import address
 * table, and uses that to count the system objects the module makes and releases. patchImport
 * swaps one entry and hands back the old pointer; watchSystemObjects uses it to put a counting
 * hook before each watched function. A hook calls the saved original, counts only a success and
 * passes the result on unchanged. The counters run from process start and are not reset here, so
 * callers compare makes with releases or take differences through systemObjectCounts.
 */
#include "import_hooks.h"

#include <atomic>
#include <cstring>

namespace {

// An RVA is an offset from the module's load address, so this holds for an image mapped by the
// loader, not for a file read into memory.
template <typename T>
T* at(HMODULE module, DWORD rva)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// The import table is normally read-only once the module is loaded, so the page is made writable
// for the one store and then given its former protection back.
void writeEntry(void** entry, void* value)
{
    DWORD protection = 0;
    VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
    *entry = value;
    // VirtualProtect fails without a place for the old protection, so the variable is reused for
    // that; its value no longer matters.
    VirtualProtect(entry, sizeof *entry, protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), entry, sizeof *entry);
}

// Makes and releases in pairs. They are atomic because a hook runs on whichever thread of the
// module makes the call.
struct Counters {
    std::atomic<long> windowDcsGot{0}, windowDcsReleased{0};
    std::atomic<long> memoryDcsMade{0}, memoryDcsDeleted{0};
    std::atomic<long> bitmapsMade{0}, objectsDeleted{0};
    std::atomic<long> globalBlocksMade{0}, globalBlocksFreed{0};
    std::atomic<long> glContextsMade{0}, glContextsDeleted{0};
} counters;

decltype(&GetDC) realGetDC;
decltype(&ReleaseDC) realReleaseDC;
decltype(&CreateCompatibleDC) realCreateCompatibleDC;
decltype(&DeleteDC) realDeleteDC;
decltype(&CreateCompatibleBitmap) realCreateCompatibleBitmap;
decltype(&DeleteObject) realDeleteObject;
decltype(&GlobalAlloc) realGlobalAlloc;
decltype(&GlobalFree) realGlobalFree;
decltype(&wglCreateContext) realWglCreateContext;
decltype(&wglDeleteContext) realWglDeleteContext;
decltype(&wglGetProcAddress) realWglGetProcAddress;
// The extension function is not an export of opengl32.dll, so its type is spelled out here and its
// pointer arrives only through hookWglGetProcAddress.
typedef HGLRC(WINAPI* CreateContextAttribs)(HDC, HGLRC, const int*);
CreateContextAttribs realCreateContextAttribs;

// A failed make leaves nothing to release and a failed release frees nothing, so counting either
// would upset the balance of the pair.
void countIf(bool made, std::atomic<long>& counter)
{
    if (made)
        ++counter;
}

HDC WINAPI hookGetDC(HWND window)
{
    HDC dc = realGetDC(window);
    countIf(dc != nullptr, counters.windowDcsGot);
    return dc;
}
int WINAPI hookReleaseDC(HWND window, HDC dc)
{
    int released = realReleaseDC(window, dc);
    countIf(released != 0, counters.windowDcsReleased);
    return released;
}
HDC WINAPI hookCreateCompatibleDC(HDC dc)
{
    HDC made = realCreateCompatibleDC(dc);
    countIf(made != nullptr, counters.memoryDcsMade);
    return made;
}
BOOL WINAPI hookDeleteDC(HDC dc)
{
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
BOOL WINAPI hookDeleteObject(HGDIOBJ object)
{
    BOOL deleted = realDeleteObject(object);
    // DeleteObject takes other GDI objects too, so this equals bitmapsMade only while the module
    // deletes nothing but its bitmaps.
    countIf(deleted != FALSE, counters.objectsDeleted);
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
    // GlobalFree returns null on success, and also for a null block, which frees nothing and so
    // must not count.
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
    // Shares glContextsMade with hookWglCreateContext, since wglDeleteContext releases both kinds
    // of context.
    countIf(made != nullptr, counters.glContextsMade);
    return made;
}
PROC WINAPI hookWglGetProcAddress(LPCSTR name)
{
    PROC entry = realWglGetProcAddress(name);
    // A context made through the extension passes no import entry, so the hook is handed out in
    // place of the real address. A null answer goes back as it is, and the module still sees the
    // extension as absent.
    if (entry && std::strcmp(name, "wglCreateContextAttribsARB") == 0) {
        realCreateContextAttribs = reinterpret_cast<CreateContextAttribs>(reinterpret_cast<void (*)()>(entry));
        return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(&hookCreateContextAttribs));
    }
    return entry;
}

// The original is stored only after the entry is patched, so the module must not be calling the
// function on another thread meanwhile. On failure real becomes null.
template <typename Function>
bool hook(HMODULE module, const char* dll, const char* name, Function& real, Function replacement)
{
    real = reinterpret_cast<Function>(patchImport(module, dll, name, reinterpret_cast<void*>(replacement)));
    return real != nullptr;
}

} // namespace

// Returns what the entry held before, which may be an earlier replacement, or null if the import
// is not found. Passing the returned pointer in again undoes the patch. Only the first match is
// changed.
void* patchImport(HMODULE module, const char* dllName, const char* functionName, void* replacement)
{
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(module);
    auto* nt = at<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return nullptr;
    // Where the system resolved the function to; the fallback when a module keeps
    // no names beside its address table.
    HMODULE system = GetModuleHandleA(dllName);
    void* resolved = system ? reinterpret_cast<void*>(GetProcAddress(system, functionName)) : nullptr;

    for (auto* import = at<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); import->Name; ++import) {
        if (lstrcmpiA(at<char>(module, import->Name), dllName) != 0)
            continue;
        auto* addresses = at<IMAGE_THUNK_DATA>(module, import->FirstThunk);
        // The two tables run in parallel: names[i] says which function addresses[i] points to. The
        // loader overwrites only the address table.
        auto* names = import->OriginalFirstThunk ? at<IMAGE_THUNK_DATA>(module, import->OriginalFirstThunk) : nullptr;
        for (int i = 0; addresses[i].u1.Function; ++i) {
            void** entry = reinterpret_cast<void**>(&addresses[i].u1.Function);
            bool match = false;
            if (names && !IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) {
                auto* byName = at<IMAGE_IMPORT_BY_NAME>(module, names[i].u1.AddressOfData);
                match = std::strcmp(reinterpret_cast<const char*>(byName->Name), functionName) == 0;
            } else {
                // Also reached for an import by ordinal. An entry already patched no longer equals
                // the resolved address, so a second patch finds it only by name.
                match = resolved && *entry == resolved;
            }
            if (match) {
                void* original = *entry;
                writeEntry(entry, replacement);
                return original;
            }
        }
    }
    return nullptr;
}

// Call this once: a second pass would read the hooks back as the originals, and they would call
// themselves.
bool watchSystemObjects(HMODULE module)
{
    // A release the module never imports is a release it never makes: its count
    // stays 0. Only the makers must be there to be watched.
    hook(module, "user32.dll", "ReleaseDC", realReleaseDC, &hookReleaseDC);
    hook(module, "gdi32.dll", "DeleteDC", realDeleteDC, &hookDeleteDC);
    hook(module, "gdi32.dll", "DeleteObject", realDeleteObject, &hookDeleteObject);
    hook(module, "kernel32.dll", "GlobalFree", realGlobalFree, &hookGlobalFree);
    hook(module, "opengl32.dll", "wglDeleteContext", realWglDeleteContext, &hookWglDeleteContext);
    bool makers = true;
    // Unlike &&, &= still evaluates the right side after a failure, so the remaining hooks are
    // installed even when one maker is missing.
    makers &= hook(module, "user32.dll", "GetDC", realGetDC, &hookGetDC);
    makers &= hook(module, "gdi32.dll", "CreateCompatibleDC", realCreateCompatibleDC, &hookCreateCompatibleDC);
    makers &= hook(module, "gdi32.dll", "CreateCompatibleBitmap", realCreateCompatibleBitmap,
                   &hookCreateCompatibleBitmap);
    makers &= hook(module, "kernel32.dll", "GlobalAlloc", realGlobalAlloc, &hookGlobalAlloc);
    makers &= hook(module, "opengl32.dll", "wglCreateContext", realWglCreateContext, &hookWglCreateContext);
    makers &= hook(module, "opengl32.dll", "wglGetProcAddress", realWglGetProcAddress, &hookWglGetProcAddress);
    return makers;
}

// The counters are read one after another, not as one snapshot, so the pairs agree only while no
// other thread of the module is making or releasing objects.
SystemObjectCounts systemObjectCounts()
{
    SystemObjectCounts counts;
    counts.windowDcsGot = counters.windowDcsGot;
    counts.windowDcsReleased = counters.windowDcsReleased;
    counts.memoryDcsMade = counters.memoryDcsMade;
    counts.memoryDcsDeleted = counters.memoryDcsDeleted;
    counts.bitmapsMade = counters.bitmapsMade;
    counts.objectsDeleted = counters.objectsDeleted;
    counts.globalBlocksMade = counters.globalBlocksMade;
    counts.globalBlocksFreed = counters.globalBlocksFreed;
    counts.glContextsMade = counters.glContextsMade;
    counts.glContextsDeleted = counters.glContextsDeleted;
    return counts;
}
