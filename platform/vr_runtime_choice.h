// Which runtimes vrInit tries, from ZARNIK_VR_RUNTIME in the process's environment:
//   libovr        the vendor's runtime only, exactly as the library always ran;
//   openxr        OpenXR only;
//   auto or unset every runtime of vrRuntimes in its order: the vendor's first,
//                 OpenXR when that gives no session (its library not found, its
//                 initialise failing, or no headset). When none gives one, the
//                 vendor's own failure stands.
// The values are taken in any case. Any other value is a start-up failure:
// vrRuntimeChoiceFailure, in a box.
#pragma once

#include "platform/vr_runtime.h"

struct VrRuntimeChoice {
    const VrRuntime* runtimes[vrRuntimeCount] = {};
    int count = 0; // 0: the variable holds a value that names no choice
};

VrRuntimeChoice chooseVrRuntimes();

extern const char vrRuntimeChoiceFailure[]; // "ZARNIK_VR_RUNTIME must be libovr, openxr or auto."

// The runtime the natives reach before any vrInit has chosen one: the vendor's, as
// they always have.
const VrRuntime& vrRuntimeBeforeInit();
