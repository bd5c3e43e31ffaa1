// Which runtime the library runs, for a program that holds the library's module in
// its process (the live check): vrInit writes the record below, as the runtime's
// describe() gives it, into a section of the library's image of its own
// (".zvrrun"), so that the library keeps exactly its four exports and nothing
// leaves the process. The reader finds the section through the module's headers.
#pragma once

#include <windows.h>

#include <string.h>

#include "platform/vr_runtime.h"

struct RuntimeInUse {
    char magic[8];         // runtimeInUseMagic once vrInit has written it
    char backend[16];      // "libovr", "OpenXR"; "" when no runtime was chosen
    char runtimeName[128]; // the vendor's: the loaded runtime library's path
    char runtimeVersion[64];
    char manifestPath[520];     // OpenXR's runtime manifest the loader chose
    char swapchainFormats[256]; // OpenXR's swapchain formats, once the runtime was asked
    // The runtime's recommended texture size of each eye (left first), width then
    // height, as vrInit asked it; 0 before it was asked.
    int eyeTextureSizes[2][2];
};

inline constexpr char runtimeInUseSection[8] = ".zvrrun";
inline constexpr char runtimeInUseMagic[8] = "ZVRRUN3";

// Called by vrInit once it has chosen a runtime (whether or not that runtime then
// opened a headset), and again before the box of a swap chain not made; null: the
// choice itself failed.
void noteRuntimeInUse(const VrRuntime* runtime);

// Called by vrInit with each eye's size as the runtime recommends it.
void noteEyeTextureSize(int eye, VrSize size);

// The record in a loaded library's image; null when it has none or vrInit has not
// written it yet.
inline const RuntimeInUse* runtimeInUseOf(HMODULE library)
{
    if (!library)
        return nullptr;
    const BYTE* base = reinterpret_cast<const BYTE*>(library);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (memcmp(section->Name, runtimeInUseSection, sizeof runtimeInUseSection) != 0 ||
            section->Misc.VirtualSize < sizeof(RuntimeInUse))
            continue;
        const RuntimeInUse* record = reinterpret_cast<const RuntimeInUse*>(base + section->VirtualAddress);
        return memcmp(record->magic, runtimeInUseMagic, sizeof runtimeInUseMagic) == 0 ? record : nullptr;
    }
    return nullptr;
}
