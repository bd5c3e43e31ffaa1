// What the backend's files ask of each other; not for its callers.
#pragma once

#include "platform/openxr/openxr_runtime.h"

namespace openxr {

// The floor-level base, the head's space and the library's space, at session start.
bool createSpaces(OpenXrRuntime& xr, OpenXrFailure& failure);
// A pending re-zero, once the head can be located at the frame's time.
void rezeroIfPending(OpenXrRuntime& xr);
void destroySpaces(OpenXrRuntime& xr);

// The select action, its suggested bindings, attached to the session.
bool createSelectAction(OpenXrRuntime& xr, OpenXrFailure& failure);
void destroySelectAction(OpenXrRuntime& xr);

void destroySwapchains(OpenXrRuntime& xr);

} // namespace openxr
