#include "platform/vr_runtime_choice.h"

#include <windows.h>

#include "platform/environment.h"

const char vrRuntimeChoiceFailure[] = "ZARNIK_VR_RUNTIME must be libovr, openxr or auto.";

// Read at each vrInit (environment.h says why not through getenv), and the names
// in any case, as Windows' own variables are.
VrRuntimeChoice chooseVrRuntimes()
{
    VrRuntimeChoice choice;
    char value[16] = {};
    if (readEnvironmentVariable("ZARNIK_VR_RUNTIME", value, sizeof value) == EnvironmentValue::tooLong)
        return choice; // longer than any allowed value
    const bool automatic = value[0] == '\0' || lstrcmpiA(value, "auto") == 0;
    for (const VrRuntime* runtime : vrRuntimes)
        if (automatic || lstrcmpiA(value, runtime->name) == 0)
            choice.runtimes[choice.count++] = runtime;
    return choice;
}

const VrRuntime& vrRuntimeBeforeInit() { return libovrRuntime; }
