// Where the HMD runtime library is looked for, and its loading. Shared by the
// runtime loader and by whoever must reach the very module the loader will use.
#pragma once

#include <windows.h>

// Loads the first LibOVRRT32_1.dll found, by its full path, in this order:
//   1. the folder named by LIBOVR_DLL_DIR, a developer's override;
//   2. the vendor's install folder: the Base value of
//      HKLM\Software\Oculus VR, LLC\Oculus (32-bit view) + Support\oculus-runtime\;
//   3. the system folder, where older installs put it.
// Never the current directory nor the program's folder. A place whose file does not
// load is passed over. Returns null when no place gives a runtime.
HMODULE loadHmdRuntimeLibrary();
