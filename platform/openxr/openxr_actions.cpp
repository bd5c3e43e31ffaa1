// The Enter button: one boolean action, suggested for the select/click, trigger or
// A button of the common controller profiles, read while the session has focus.
// Suggestions come before the set is attached: afterwards a runtime refuses them.
#include <string.h>

#include "platform/openxr/openxr_parts.h"

namespace openxr {

namespace {

struct Suggestion {
    const char* profile;
    const char* bindings[2];
};

// Scalar trigger values are thresholded by the runtime for a boolean action.
const Suggestion suggestions[] = {
    {"/interaction_profiles/khr/simple_controller",
     {"/user/hand/left/input/select/click", "/user/hand/right/input/select/click"}},
    {"/interaction_profiles/oculus/touch_controller", {"/user/hand/right/input/a/click", nullptr}},
    {"/interaction_profiles/valve/index_controller",
     {"/user/hand/left/input/trigger/click", "/user/hand/right/input/trigger/click"}},
    {"/interaction_profiles/htc/vive_controller",
     {"/user/hand/left/input/trigger/click", "/user/hand/right/input/trigger/click"}},
    {"/interaction_profiles/microsoft/motion_controller",
     {"/user/hand/left/input/trigger/value", "/user/hand/right/input/trigger/value"}},
};

} // namespace

bool createSelectAction(OpenXrRuntime& xr, OpenXrFailure& failure)
{
    XrActionSetCreateInfo setInfo = {XR_TYPE_ACTION_SET_CREATE_INFO};
    strcpy(setInfo.actionSetName, "zarnikvr");
    strcpy(setInfo.localizedActionSetName, "ZarnikVR");
    XrResult r = xrCreateActionSet(xr.instance, &setInfo, &xr.actionSet);
    if (XR_FAILED(r)) {
        xr.actionSet = XR_NULL_HANDLE;
        failure = {"xrCreateActionSet", r};
        return false;
    }
    XrActionCreateInfo actionInfo = {XR_TYPE_ACTION_CREATE_INFO};
    strcpy(actionInfo.actionName, "enter");
    strcpy(actionInfo.localizedActionName, "Enter");
    actionInfo.actionType = XR_ACTION_TYPE_BOOLEAN_INPUT;
    r = xrCreateAction(xr.actionSet, &actionInfo, &xr.enterAction);
    if (XR_FAILED(r)) {
        xr.enterAction = XR_NULL_HANDLE;
        failure = {"xrCreateAction", r};
        return false;
    }

    for (const Suggestion& s : suggestions) {
        XrActionSuggestedBinding bindings[2];
        uint32_t count = 0;
        XrPath profile = XR_NULL_PATH;
        bool paths = XR_SUCCEEDED(xrStringToPath(xr.instance, s.profile, &profile));
        for (const char* binding : s.bindings) {
            if (!binding)
                continue;
            bindings[count].action = xr.enterAction;
            paths = paths && XR_SUCCEEDED(xrStringToPath(xr.instance, binding, &bindings[count].binding));
            ++count;
        }
        if (!paths)
            continue;
        XrInteractionProfileSuggestedBinding suggested = {XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
        suggested.interactionProfile = profile;
        suggested.countSuggestedBindings = count;
        suggested.suggestedBindings = bindings;
        // A runtime that does not know a profile refuses its suggestion; the others
        // still bind.
        xrSuggestInteractionProfileBindings(xr.instance, &suggested);
    }

    XrSessionActionSetsAttachInfo attach = {XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
    attach.countActionSets = 1;
    attach.actionSets = &xr.actionSet;
    r = xrAttachSessionActionSets(xr.session, &attach);
    if (XR_FAILED(r)) {
        failure = {"xrAttachSessionActionSets", r};
        return false;
    }
    return true;
}

bool enterHeld(OpenXrRuntime& xr)
{
    if (!focused(xr) || !xr.enterAction)
        return false;
    XrActiveActionSet active = {xr.actionSet, XR_NULL_PATH};
    XrActionsSyncInfo sync = {XR_TYPE_ACTIONS_SYNC_INFO};
    sync.countActiveActionSets = 1;
    sync.activeActionSets = &active;
    if (noted(xr, xrSyncActions(xr.session, &sync)) != XR_SUCCESS)
        return false; // XR_SESSION_NOT_FOCUSED included: every action is inactive then
    XrActionStateGetInfo get = {XR_TYPE_ACTION_STATE_GET_INFO};
    get.action = xr.enterAction;
    XrActionStateBoolean state = {XR_TYPE_ACTION_STATE_BOOLEAN};
    if (XR_FAILED(noted(xr, xrGetActionStateBoolean(xr.session, &get, &state))))
        return false;
    return state.isActive && state.currentState;
}

void destroySelectAction(OpenXrRuntime& xr)
{
    // The set takes its action along.
    if (xr.actionSet)
        xrDestroyActionSet(xr.actionSet);
    xr.actionSet = XR_NULL_HANDLE;
    xr.enterAction = XR_NULL_HANDLE;
}

} // namespace openxr
