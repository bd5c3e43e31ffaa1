#include "vr_runtime_choice.h"

#include <stdlib.h>
#include <string.h>

const char vrRuntimeChoiceFailure[] = "ZARNIK_VR_RUNTIME must be libovr, openxr or auto.";

VrRuntimeChoice chooseVrRuntimes()
{
    VrRuntimeChoice choice;
    const char* value = getenv("ZARNIK_VR_RUNTIME");
    if (!value || !*value || strcmp(value, "auto") == 0) {
        choice.runtimes[0] = &libovrRuntime;
        choice.runtimes[1] = &openxrRuntime;
        choice.count = 2;
    } else if (strcmp(value, libovrRuntime.name) == 0) {
        choice.runtimes[0] = &libovrRuntime;
        choice.count = 1;
    } else if (strcmp(value, openxrRuntime.name) == 0) {
        choice.runtimes[0] = &openxrRuntime;
        choice.count = 1;
    }
    return choice;
}

const VrRuntime& vrRuntimeBeforeInit() { return libovrRuntime; }
