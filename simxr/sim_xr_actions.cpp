// Action sets, boolean actions, suggested bindings, attach and sync of the
// simulated runtime, with one scriptable "select button" per hand.
#include "simxr/sim_xr.h"

#include <string.h>

namespace simxr {

namespace {

// The inputs each profile has (OpenXR 6.4), enough for a select-style binding and the
// common others; "both" means under /user/hand/left and /user/hand/right.
struct ProfileInputs {
    // Full path of the profile, compared whole and case-sensitively by findProfile.
    const char* profile;
    // Inputs found on either hand, written without the "/user/hand/<hand>/input/" prefix that
    // hasInput strips first. Unused slots are null and end the list early.
    const char* both[8];
    // Inputs of the left hand alone, such as x/click on the touch controller; the same path under
    // the right hand is refused.
    const char* left[4];
    const char* right[4];
};
// The sizes 8 and 4 of the lists are repeated as literals in hasInput, so a longer list needs both
// places changed. The index controller fills all 8 shared slots and so has no null at its end.
const ProfileInputs profiles[] = {
    {"/interaction_profiles/khr/simple_controller", {"select/click", "menu/click", "grip/pose", "aim/pose"}, {}, {}},
    {"/interaction_profiles/oculus/touch_controller",
     {"trigger/value", "trigger/touch", "squeeze/value", "thumbstick/click", "grip/pose", "aim/pose"},
     {"x/click", "y/click", "menu/click"},
     {"a/click", "b/click", "system/click"}},
    {"/interaction_profiles/valve/index_controller",
     {"trigger/click", "trigger/value", "a/click", "b/click", "squeeze/value", "system/click", "grip/pose", "aim/pose"},
     {},
     {}},
    {"/interaction_profiles/htc/vive_controller",
     {"trigger/click", "trigger/value", "menu/click", "squeeze/click", "trackpad/click", "grip/pose", "aim/pose"},
     {},
     {}},
    {"/interaction_profiles/microsoft/motion_controller",
     {"trigger/value", "squeeze/click", "menu/click", "thumbstick/click", "trackpad/click", "grip/pose", "aim/pose"},
     {},
     {}},
};

// Returns a pointer into the constant table, which stays valid for the life of the process, or
// null for a profile that is not listed.
const ProfileInputs* findProfile(const std::string& path)
{
    for (const ProfileInputs& p : profiles)
        if (path == p.profile)
            return &p;
    return nullptr;
}

// Stops at n or at the first null, whichever comes first: short lists end by the null, a full one
// by n. Nothing after a null entry is looked at.
bool listed(const char* const* list, size_t n, const std::string& input)
{
    for (size_t i = 0; i < n && list[i]; ++i)
        if (input == list[i])
            return true;
    return false;
}

// Whether a binding path exists in a profile; a parent (…/trigger) resolves to its
// click, else its value (OpenXR 11.4).
bool hasInput(const ProfileInputs& p, const std::string& path)
{
    // Each hand's prefix is tried in turn. A path under neither, such as one below /user/gamepad,
    // falls through both rounds and is refused.
    for (const char* hand : {"left", "right"}) {
        const std::string prefix = std::string("/user/hand/") + hand + "/input/";
        // compare looks at no more characters than the path has, so a path shorter than the prefix
        // just differs.
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string input = path.substr(prefix.size());
        const char* const* own = hand[0] == 'l' ? p.left : p.right;
        // The input is tried as written, then as a parent. With the touch controller,
        // .../left/input/trigger fails as "trigger" and "trigger/click" and matches as
        // "trigger/value"; .../left/input/x matches "x/click" in the left list, while
        // .../right/input/x matches nothing.
        for (const std::string& candidate : {input, input + "/click", input + "/value"})
            if (listed(p.both, 8, candidate) || listed(own, 4, candidate))
                return true;
    }
    return false;
}

// Whether pressing select on the given hands presses this binding path. Bit 0 of hands is the left
// hand and bit 1 the right: with hands = 2, /user/hand/right/input/select/click is pressed and the
// same input on the left is not.
bool selectLike(const std::string& path, unsigned int hands)
{
    for (int h = 0; h < 2; ++h) {
        if (!(hands & (1u << h)))
            continue;
        const std::string prefix = std::string("/user/hand/") + (h == 0 ? "left" : "right") + "/input/";
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string input = path.substr(prefix.size());
        // Bindings are stored as the application wrote them, not resolved to a child, so the
        // parent forms "select", "trigger", "a" and "x" have to be listed beside their full names.
        // Menu, squeeze and b inputs are never pressed by the select setting.
        for (const char* name :
             {"select", "select/click", "a/click", "x/click", "trigger", "trigger/click", "trigger/value", "a", "x"})
            if (input == name)
                return true;
    }
    return false;
}

bool validName(const char* name, size_t size)
{
    // The name comes from a fixed-size array. strnlen gives size when no terminator lies inside
    // it, and such a name is refused, so callers may afterwards treat it as an ordinary C string.
    const size_t n = strnlen(name, size);
    if (n == 0 || n == size)
        return false;
    // The ranges are tested by hand rather than with a locale-dependent function; an uppercase
    // letter, a space or a slash makes the name invalid.
    for (size_t i = 0; i < n; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            return false;
    }
    return true;
}

XRAPI_ATTR XrResult XRAPI_CALL createActionSet(XrInstance instance, const XrActionSetCreateInfo* info,
                                               XrActionSet* actionSet)
{
    // The entry holds the lock until it returns, so the checks and the change below are one step
    // to other threads. A forced failure comes ahead of every argument check, and so is returned
    // even when the arguments are bad.
    Entry e("xrCreateActionSet", instance);
    SIMXR_FORCED(e);
    if (!state().instances.count(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (!info || !actionSet || info->type != XR_TYPE_ACTION_SET_CREATE_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a create info of type XR_TYPE_ACTION_SET_CREATE_INFO");
    if (!validName(info->actionSetName, sizeof info->actionSetName))
        return e.violation(XR_ERROR_PATH_FORMAT_INVALID, "actionSetName: lowercase letters, digits, -_. (OpenXR 6.2)");
    if (!info->localizedActionSetName[0])
        return e.violation(XR_ERROR_LOCALIZED_NAME_INVALID, "localizedActionSetName must not be empty");
    // Both names must be unique within one instance; sets of other instances may share them. The
    // comparison is exact, and the identifier is tested before the localized name, so a set
    // repeating both reports XR_ERROR_NAME_DUPLICATED.
    for (auto& [h, set] : state().actionSets) {
        if (set.instance != instance)
            continue;
        if (set.name == info->actionSetName)
            return e.violation(XR_ERROR_NAME_DUPLICATED, "an action set of that name exists");
        if (set.localizedName == info->localizedActionSetName)
            return e.violation(XR_ERROR_LOCALIZED_NAME_DUPLICATED, "an action set of that localized name exists");
    }
    // Reached once nothing can fail any more, so a refused call uses up no handle and leaves the
    // output untouched.
    const Handle handle = newHandle(KIND_ACTION_SET);
    state().actionSets[handle] = ActionSet{instance, info->actionSetName, info->localizedActionSetName, false};
    *actionSet = handle.as<XrActionSet>();
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL destroyActionSetEntry(XrActionSet actionSet)
{
    Entry e("xrDestroyActionSet", actionSet);
    SIMXR_FORCED(e);
    if (!state().actionSets.count(actionSet))
        return e.violation(XR_ERROR_HANDLE_INVALID, "actionSet is not a live action set");
    // Takes the set's actions with it. Bindings that named them stay in the list until
    // destroyInstance prunes it, and match nothing, since handles are never reused.
    destroyActionSet(actionSet);
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL createAction(XrActionSet actionSet, const XrActionCreateInfo* info, XrAction* action)
{
    Entry e("xrCreateAction", actionSet);
    SIMXR_FORCED(e);
    auto set = state().actionSets.find(actionSet);
    if (set == state().actionSets.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "actionSet is not a live action set");
    if (!info || !action || info->type != XR_TYPE_ACTION_CREATE_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a create info of type XR_TYPE_ACTION_CREATE_INFO");
    // An attached set is frozen: it accepts no new actions.
    if (set->second.attached)
        return e.violation(XR_ERROR_ACTIONSETS_ALREADY_ATTACHED, "xrCreateAction in an attached action set");
    if (!validName(info->actionName, sizeof info->actionName))
        return e.violation(XR_ERROR_PATH_FORMAT_INVALID, "actionName: lowercase letters, digits, -_. (OpenXR 6.2)");
    if (!info->localizedActionName[0])
        return e.violation(XR_ERROR_LOCALIZED_NAME_INVALID, "localizedActionName must not be empty");
    if (info->actionType != XR_ACTION_TYPE_BOOLEAN_INPUT)
        return e.violation(XR_ERROR_FEATURE_UNSUPPORTED, "the simulated runtime has boolean actions only");
    // Built as a local copy and stored only after the last check, so an early return leaves no
    // half-made action behind.
    Action created;
    created.actionSet = actionSet;
    created.name = info->actionName;
    created.localizedName = info->localizedActionName;
    created.type = info->actionType;
    // Every subaction path must resolve to one of the two hands. With a count of zero the action
    // has none, and getActionStateBoolean then accepts only XR_NULL_PATH for it.
    for (uint32_t i = 0; i < info->countSubactionPaths; ++i) {
        std::string p;
        if (!pathString(info->subactionPaths[i], &p) || (p != "/user/hand/left" && p != "/user/hand/right"))
            return e.violation(XR_ERROR_PATH_UNSUPPORTED, "subaction paths are /user/hand/left and /user/hand/right");
        created.subactionPaths.push_back(info->subactionPaths[i]);
    }
    // Names are unique per action set, so two sets may each have an action called "select".
    for (auto& [h, a] : state().actions) {
        if (a.actionSet != actionSet)
            continue;
        if (a.name == created.name)
            return e.violation(XR_ERROR_NAME_DUPLICATED, "an action of that name exists in the set");
        if (a.localizedName == created.localizedName)
            return e.violation(XR_ERROR_LOCALIZED_NAME_DUPLICATED,
                               "an action of that localized name exists in the set");
    }
    const Handle handle = newHandle(KIND_ACTION);
    state().actions[handle] = created;
    *action = handle.as<XrAction>();
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL destroyAction(XrAction action)
{
    Entry e("xrDestroyAction", action);
    SIMXR_FORCED(e);
    // erase returns the number of entries removed; 0 means the handle was not live, so one call
    // both tests and destroys.
    if (!state().actions.erase(action))
        return e.violation(XR_ERROR_HANDLE_INVALID, "action is not a live action");
    return e.ret(XR_SUCCESS);
}

// Suggestions are closed for the whole instance as soon as one of its sets is attached, whichever
// session attached it.
bool anyAttached(Handle instance)
{
    for (auto& [h, set] : state().actionSets)
        if (set.instance == instance && set.attached)
            return true;
    return false;
}

XRAPI_ATTR XrResult XRAPI_CALL suggestBindings(XrInstance instance, const XrInteractionProfileSuggestedBinding* info)
{
    Entry e("xrSuggestInteractionProfileBindings", instance);
    SIMXR_FORCED(e);
    if (!state().instances.count(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (!info || info->type != XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING || info->countSuggestedBindings == 0 ||
        !info->suggestedBindings)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a suggested binding of its type with bindings");
    if (anyAttached(instance))
        return e.violation(XR_ERROR_ACTIONSETS_ALREADY_ATTACHED, "bindings suggested after an action set was attached");
    std::string profilePath;
    if (!pathString(info->interactionProfile, &profilePath))
        return e.violation(XR_ERROR_PATH_INVALID, "interactionProfile is not a path of the instance");
    const ProfileInputs* profile = findProfile(profilePath);
    if (!profile)
        return e.violation(XR_ERROR_PATH_UNSUPPORTED, "an interaction profile the runtime knows");
    // Gathered apart from the live list, so that one bad binding rejects the whole call and the
    // earlier suggestion stays in force.
    std::vector<Binding> added;
    for (uint32_t i = 0; i < info->countSuggestedBindings; ++i) {
        const XrActionSuggestedBinding& b = info->suggestedBindings[i];
        auto action = state().actions.find(b.action);
        if (action == state().actions.end())
            return e.violation(XR_ERROR_HANDLE_INVALID, "a suggested binding's action is not a live action");
        std::string path;
        if (!pathString(b.binding, &path))
            return e.violation(XR_ERROR_PATH_INVALID, "a suggested binding's path is not a path of the instance");
        // Checked against the profile named in this call: a/click on the left hand is accepted for
        // the index controller but not for the touch controller.
        if (!hasInput(*profile, path))
            return e.violation(XR_ERROR_PATH_UNSUPPORTED, "a binding path the interaction profile has");
        added.push_back({info->interactionProfile, b.action, b.binding});
    }
    // A later suggestion for the same profile replaces the earlier one (OpenXR 11.5).
    auto& all = state().bindings;
    // An action that is no longer live cannot be traced to an instance, so its binding is kept
    // here. The at() lookup relies on destroyActionSet removing a set's actions with the set; an
    // action whose set was gone would make it throw.
    for (auto it = all.begin(); it != all.end();) {
        auto action = state().actions.find(it->action);
        const bool sameInstance =
            action != state().actions.end() && state().actionSets.at(action->second.actionSet).instance == instance;
        // Both erase and it + 1 yield the next element to look at, so the loop must not advance
        // the iterator itself. Bindings of other profiles and other instances survive.
        it = sameInstance && it->profile == info->interactionProfile ? all.erase(it) : it + 1;
    }
    all.insert(all.end(), added.begin(), added.end());
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL attachActionSets(XrSession session, const XrSessionActionSetsAttachInfo* info)
{
    Entry e("xrAttachSessionActionSets", session);
    SIMXR_FORCED(e);
    auto s = state().sessions.find(session);
    if (s == state().sessions.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!info || info->type != XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO || info->countActionSets == 0 ||
        !info->actionSets)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "an attach info of its type with action sets");
    if (s->second.actionSetsAttached)
        return e.violation(XR_ERROR_ACTIONSETS_ALREADY_ATTACHED, "xrAttachSessionActionSets once per session");
    // All handles are checked before any set is marked, so a failing call attaches nothing.
    for (uint32_t i = 0; i < info->countActionSets; ++i)
        if (!state().actionSets.count(info->actionSets[i]))
            return e.violation(XR_ERROR_HANDLE_INVALID, "an action set that is not live");
    for (uint32_t i = 0; i < info->countActionSets; ++i)
        state().actionSets.at(info->actionSets[i]).attached = true;
    s->second.actionSetsAttached = true;
    // XR_SESSION_LOSS_PENDING is a success code: the sets are attached in either case.
    return e.ret(s->second.lossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL syncActions(XrSession session, const XrActionsSyncInfo* info)
{
    Entry e("xrSyncActions", session);
    SIMXR_FORCED(e);
    auto s = state().sessions.find(session);
    if (s == state().sessions.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!info || info->type != XR_TYPE_ACTIONS_SYNC_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a sync info of type XR_TYPE_ACTIONS_SYNC_INFO");
    // Validation runs over the whole list before any action changes, so a refused sync leaves the
    // previous states as they were.
    for (uint32_t i = 0; i < info->countActiveActionSets; ++i) {
        auto set = state().actionSets.find(info->activeActionSets[i].actionSet);
        if (set == state().actionSets.end())
            return e.violation(XR_ERROR_HANDLE_INVALID, "an active action set that is not live");
        if (!set->second.attached)
            return e.violation(XR_ERROR_ACTIONSET_NOT_ATTACHED, "an active action set not attached to the session");
    }
    // Without focus the update below still runs, but it makes the synced actions inactive and not
    // pressed, so a button held when focus goes does not stay down.
    const bool focused = s->second.state == XR_SESSION_STATE_FOCUSED;
    // With no profile set this is the null path, which no stored binding carries because
    // suggestBindings takes only known profiles; every synced action then comes out inactive.
    const XrPath current = state().interactionProfile.empty() ? XR_NULL_PATH : intern(state().interactionProfile);
    for (auto& [h, a] : state().actions) {
        bool synced = false;
        for (uint32_t i = 0; i < info->countActiveActionSets; ++i)
            synced = synced || info->activeActionSets[i].actionSet == a.actionSet;
        // Actions outside the listed sets keep the values of their last sync, including the
        // changed flag.
        if (!synced)
            continue;
        bool bound = false, down = false;
        // The bindings of the current profile are joined by "or": one of them makes the action
        // active, and one pressed input is enough to make it true.
        for (const Binding& b : state().bindings) {
            if (b.action != h || b.profile != current)
                continue;
            bound = true;
            std::string path;
            // The result needs no test, because suggestBindings stored only paths that resolved.
            pathString(b.path, &path);
            down = down || selectLike(path, state().selectHands);
        }
        const bool active = focused && bound;
        const bool value = active && down;
        // A change is reported only between two active syncs. Pressing while focused takes state
        // from false to true with changed set; a second sync with the button still held clears
        // changed. Losing focus then sets state to false with changed false, though lastChange
        // still moves. This line must run before active and state are overwritten below.
        a.changed = a.active && active && value != a.state;
        if (value != a.state)
            a.lastChange = now();
        a.active = active;
        a.state = value;
    }
    // Replaced on each valid sync, focused or not; an empty list of active sets leaves it empty.
    s->second.syncedSets.clear();
    for (uint32_t i = 0; i < info->countActiveActionSets; ++i)
        s->second.syncedSets.push_back(info->activeActionSets[i].actionSet);
    // Also a success code, and it takes precedence over a pending loss.
    if (!focused)
        return e.ret(XR_SESSION_NOT_FOCUSED);
    return e.ret(s->second.lossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL getActionStateBoolean(XrSession session, const XrActionStateGetInfo* info,
                                                     XrActionStateBoolean* out)
{
    Entry e("xrGetActionStateBoolean", session);
    SIMXR_FORCED(e);
    auto s = state().sessions.find(session);
    if (s == state().sessions.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!info || info->type != XR_TYPE_ACTION_STATE_GET_INFO || !out || out->type != XR_TYPE_ACTION_STATE_BOOLEAN)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a get info and a state of their types");
    // Nothing is computed here: the answer is what the last syncActions stored. An action that was
    // never synced reads as inactive and false with a change time of 0.
    auto a = state().actions.find(info->action);
    if (a == state().actions.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "action is not a live action");
    // at() cannot miss, since an action never outlives its set.
    if (!state().actionSets.at(a->second.actionSet).attached)
        return e.violation(XR_ERROR_ACTIONSET_NOT_ATTACHED, "the action's set is not attached to the session");
    if (a->second.type != XR_ACTION_TYPE_BOOLEAN_INPUT)
        return e.violation(XR_ERROR_ACTION_TYPE_MISMATCH, "xrGetActionStateBoolean of a boolean action");
    // XR_NULL_PATH asks for the action as a whole; another value has to be one of the paths given
    // to createAction.
    if (info->subactionPath != XR_NULL_PATH) {
        bool declared = false;
        for (XrPath p : a->second.subactionPaths)
            declared = declared || p == info->subactionPath;
        if (!declared)
            return e.violation(XR_ERROR_PATH_UNSUPPORTED, "a subaction path the action was created with");
    }
    out->currentState = a->second.state;
    out->changedSinceLastSync = a->second.changed;
    out->lastChangeTime = a->second.lastChange;
    out->isActive = a->second.active;
    return e.ret(s->second.lossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL getCurrentInteractionProfile(XrSession session, XrPath topLevelUserPath,
                                                            XrInteractionProfileState* out)
{
    Entry e("xrGetCurrentInteractionProfile", session);
    SIMXR_FORCED(e);
    auto s = state().sessions.find(session);
    if (s == state().sessions.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!out || out->type != XR_TYPE_INTERACTION_PROFILE_STATE)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a state of type XR_TYPE_INTERACTION_PROFILE_STATE");
    if (!s->second.actionSetsAttached)
        return e.violation(XR_ERROR_ACTIONSET_NOT_ATTACHED, "no action set is attached to the session");
    // Read from the current setting rather than from the last sync, so a new profile shows at the
    // next call. XR_NULL_PATH stands for no profile.
    out->interactionProfile = state().interactionProfile.empty() ? XR_NULL_PATH : intern(state().interactionProfile);
    return e.ret(XR_SUCCESS);
}

} // namespace

// Shared by the entry point and destroyInstance, both of which already hold the lock, so it must
// not make an Entry of its own: the mutex is not recursive.
void destroyActionSet(Handle set)
{
    State& s = state();
    // Actions go together with their set, which keeps the at() lookups by actionSet in this part
    // valid. Erasing from a map yields the next iterator.
    for (auto it = s.actions.begin(); it != s.actions.end();)
        it = it->second.actionSet == set ? s.actions.erase(it) : std::next(it);
    s.actionSets.erase(set);
}

// Looks a name up among this part's entry points; null means the name is not one of them, not that
// it is unknown to the whole runtime.
PFN_xrVoidFunction actionFunction(const char* name)
{
    struct Named {
        const char* name;
        PFN_xrVoidFunction function;
    };
// The cast only gives the functions one common type for the table. A caller has to cast back to
// the function's real type before calling it.
#define SIMXR_NAMED(n, f) \
    { \
        n, reinterpret_cast<PFN_xrVoidFunction>(f) \
    }
    // An entry point that is not listed here cannot be found by name, so a new one needs a line in
    // this table too.
    static const Named table[] = {
        SIMXR_NAMED("xrCreateActionSet", createActionSet),
        SIMXR_NAMED("xrDestroyActionSet", destroyActionSetEntry),
        SIMXR_NAMED("xrCreateAction", createAction),
        SIMXR_NAMED("xrDestroyAction", destroyAction),
        SIMXR_NAMED("xrSuggestInteractionProfileBindings", suggestBindings),
        SIMXR_NAMED("xrAttachSessionActionSets", attachActionSets),
        SIMXR_NAMED("xrSyncActions", syncActions),
        SIMXR_NAMED("xrGetActionStateBoolean", getActionStateBoolean),
        SIMXR_NAMED("xrGetCurrentInteractionProfile", getCurrentInteractionProfile),
    };
#undef SIMXR_NAMED
    for (const Named& n : table)
        if (!strcmp(n.name, name))
            return n.function;
    return nullptr;
}

} // namespace simxr
