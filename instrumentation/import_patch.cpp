/*
 * Finds one entry in a loaded module's import address table, swaps the address in it and hands
 * back the old one. The walk goes from the DOS header through the NT headers and the import
 * directory to the descriptor of the wanted DLL, adding each RVA to the module base. The first
 * matching entry ends the search.
 */
#include "instrumentation/import_patch.h"

#include <cstring>

namespace {

template <typename T>
T* at(HMODULE module, DWORD rva)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

void writeEntry(void** entry, void* value)
{
    DWORD protection = 0;
    // The table may sit in read-only pages, so the page is made writable for the store and then
    // given back the protection saved here.
    VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
    *entry = value;
    VirtualProtect(entry, sizeof *entry, protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), entry, sizeof *entry);
}

} // namespace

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
        auto* names = import->OriginalFirstThunk ? at<IMAGE_THUNK_DATA>(module, import->OriginalFirstThunk) : nullptr;
        for (int i = 0; addresses[i].u1.Function; ++i) {
            void** entry = reinterpret_cast<void**>(&addresses[i].u1.Function);
            bool match = false;
            // The two tables run in parallel: names[i] describes addresses[i]. An import by
            // ordinal has no name to compare, so it falls to the address test.
            if (names && !IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) {
                auto* byName = at<IMAGE_IMPORT_BY_NAME>(module, names[i].u1.AddressOfData);
                match = std::strcmp(reinterpret_cast<const char*>(byName->Name), functionName) == 0;
            } else {
                // Without the null test, a failed look-up could be taken for an address to
                // compare.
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
