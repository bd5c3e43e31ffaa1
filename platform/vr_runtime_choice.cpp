#include "platform/vr_runtime_choice.h"

#include <windows.h>

const char vrRuntimeChoiceFailure[] = "ZARNIK_VR_RUNTIME must be libovr, openxr or auto.";

// The process's environment as it is now (the C runtime's copy is taken at start),
// and the names in any case, as Windows' own variables are.
VrRuntimeChoice chooseVrRuntimes()
{
    VrRuntimeChoice choice;
    char value[16] = {};
    const DWORD length = GetEnvironmentVariableA("ZARNIK_VR_RUNTIME", value, sizeof value);
    if (length >= sizeof value)
        return choice; // longer than any allowed value
    if (length == 0 || lstrcmpiA(value, "auto") == 0) {
        choice.runtimes[0] = &libovrRuntime;
        choice.runtimes[1] = &openxrRuntime;
        choice.count = 2;
    } else if (lstrcmpiA(value, libovrRuntime.name) == 0) {
        choice.runtimes[0] = &libovrRuntime;
        choice.count = 1;
    } else if (lstrcmpiA(value, openxrRuntime.name) == 0) {
        choice.runtimes[0] = &openxrRuntime;
        choice.count = 1;
    }
    return choice;
}

const VrRuntime& vrRuntimeBeforeInit() { return libovrRuntime; }
