/*
 * Reads the machine type from a file's headers without loading it, so a DLL this process could not
 * load can still be named. The result is meant to be compared with the process's own architecture,
 * which is fixed at compile time.
 */
#include "check/library_architecture.h"

#include <windows.h>

namespace check {

Architecture architectureOf(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Architecture::unreadable;
    // The DOS header names where the PE signature and the file header follow it.
    IMAGE_DOS_HEADER dos = {};
    DWORD read = 0;
    DWORD signature = 0;
    IMAGE_FILE_HEADER header = {};
    // The chain stops at the first failed step. Each length is checked because ReadFile also
    // succeeds with fewer bytes at the end of a file. Reading the four signature bytes leaves the
    // position at the file header.
    bool ok = ReadFile(file, &dos, sizeof dos, &read, nullptr) && read == sizeof dos &&
              dos.e_magic == IMAGE_DOS_SIGNATURE && dos.e_lfanew > 0 &&
              SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              ReadFile(file, &signature, sizeof signature, &read, nullptr) && read == sizeof signature &&
              signature == IMAGE_NT_SIGNATURE && ReadFile(file, &header, sizeof header, &read, nullptr) &&
              read == sizeof header;
    CloseHandle(file);
    if (!ok)
        return Architecture::unreadable;
    switch (header.Machine) {
    case IMAGE_FILE_MACHINE_I386:
        return Architecture::x86;
    case IMAGE_FILE_MACHINE_AMD64:
        return Architecture::x64;
    // An ARM64 image, for example, lands here and so never equals thisProcessArchitecture.
    default:
        return Architecture::other;
    }
}

Architecture thisProcessArchitecture()
{
#if defined(_WIN64)
    return Architecture::x64;
#else
    return Architecture::x86;
#endif
}

const char* architectureName(Architecture architecture)
{
    switch (architecture) {
    case Architecture::x86:
        return "x86 (32-bit)";
    case Architecture::x64:
        return "x64 (64-bit)";
    case Architecture::other:
        return "neither x86 nor x64";
    case Architecture::unreadable:
        return "not a Windows program";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

} // namespace check
