// Where the HMD runtime library is looked for, and its loading. Shared by the
// runtime loader and by whoever must reach the very module the loader will use.
#pragma once

#include <windows.h>

// One place the search looked at and what it found there, for a caller that must
// say why no runtime was found (the live check). The library passes no observer.
enum class HmdRuntimePlace { developerFolder, installFolder, systemFolder };
enum class HmdRuntimeVerdict {
    loaded,
    variableUnset,  // LIBOVR_DLL_DIR is not set (systemError ERROR_ENVVAR_NOT_FOUND) or empty
    keyAbsent,      // the install key cannot be opened (systemError says why)
    valueAbsent,    // the key has no Base value
    valueNotString, // Base is not a REG_SZ
    tooLong,        // the folder or the file's path is longer than the search takes
    notAbsolute,    // a folder that is not absolute is never used
    noSuchFile,     // no file of the library's name there (systemError says why)
    otherBitDepth,  // none of the library's name, but the other bit depth's runtime (location)
    isFolder,       // a folder of the library's name
    didNotLoad,     // LoadLibraryExW refused it (systemError says why)
};
struct HmdRuntimeSearchStep {
    HmdRuntimePlace place;
    HmdRuntimeVerdict verdict;
    const wchar_t* location; // the folder or file looked at; "" where there was none
    DWORD systemError;       // 0 where no call failed
};
typedef void (*HmdRuntimeSearchObserver)(const HmdRuntimeSearchStep& step, void* context);

// Loads the first runtime of the process's bit depth found (LibOVRRT32_1.dll for a
// 32-bit process, LibOVRRT64_1.dll for a 64-bit one), by its full path, in this order:
//   1. the folder named by LIBOVR_DLL_DIR, a developer's override;
//   2. the vendor's install folder: the Base value of
//      HKLM\Software\Oculus VR, LLC\Oculus (32-bit view, from either bit depth) +
//      Support\oculus-runtime\, which holds both runtimes;
//   3. the system folder, where older installs put it.
// Never the current directory nor the program's folder. A place whose file does not
// load is passed over, as is one that holds only the other bit depth's runtime.
// Returns null when no place gives a runtime. An observer, when given, is told of
// each place in that order, up to the one that loaded.
HMODULE loadHmdRuntimeLibrary(HmdRuntimeSearchObserver observer = nullptr, void* context = nullptr);
