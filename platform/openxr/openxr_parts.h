// What the backend's files ask of each other; not for its callers.
#pragma once

#include <stdlib.h>

#include "platform/openxr/openxr_runtime.h"

namespace openxr {

// A list the runtime offers, read at start-up with OpenXR's two-call idiom: its
// count first, then the items. Freed with the list.
template <typename T>
struct OfferedList {
    T* items = nullptr;
    uint32_t count = 0;
    OfferedList() = default;
    OfferedList(const OfferedList&) = delete;
    OfferedList& operator=(const OfferedList&) = delete;
    ~OfferedList() { free(items); }
};

// `enumerate(capacity, &count, items)` is the runtime's two-call function; each item
// starts as `preset` (a typed record's type). A list that grew between the calls is
// asked for again.
template <typename T, typename Enumerate>
XrResult enumerateAll(OfferedList<T>& list, Enumerate enumerate, T preset)
{
    XrResult r = XR_ERROR_SIZE_INSUFFICIENT;
    for (int attempt = 0; attempt < 3 && r == XR_ERROR_SIZE_INSUFFICIENT; ++attempt) {
        free(list.items);
        list.items = nullptr;
        list.count = 0;
        uint32_t count = 0;
        r = enumerate(0u, &count, static_cast<T*>(nullptr));
        if (XR_FAILED(r) || count == 0)
            return r;
        list.items = static_cast<T*>(calloc(count, sizeof(T)));
        if (!list.items)
            return XR_ERROR_OUT_OF_MEMORY;
        for (uint32_t i = 0; i < count; ++i)
            list.items[i] = preset;
        uint32_t filled = 0;
        r = enumerate(count, &filled, list.items);
        if (XR_SUCCEEDED(r))
            list.count = filled < count ? filled : count;
    }
    return r;
}

// The floor-level base, the head's space and the library's space, at session start.
bool createSpaces(OpenXrRuntime& xr, OpenXrFailure& failure);
// A pending re-zero, once the head can be located at the frame's time.
void rezeroIfPending(OpenXrRuntime& xr);
void destroySpaces(OpenXrRuntime& xr);

// The select action, its suggested bindings, attached to the session.
bool createSelectAction(OpenXrRuntime& xr, OpenXrFailure& failure);
void destroySelectAction(OpenXrRuntime& xr);

void destroySwapchains(OpenXrRuntime& xr);

// The frame's display period in seconds, within 5 to 50 ms: the images of a frame
// may keep it waiting about two of them.
double framePeriodSeconds(const XrFrameState& frame);

} // namespace openxr
