/*
 * Fetches the host's two eye window handles for one native, left first, stopping at the first
 * look-up the host fails.
 */
#include "bridge/host_ids.h"

jclass readEyeWindowHandles(JNIEnv* env, jclass vrClass, CachedId<jclass>& classRef, CachedId<jfieldID>& leftField,
                            CachedId<jfieldID>& rightField, HWND windows[2])
{
    // The reference passed to a native dies when it returns, so the cache holds a global one. A
    // null is cached too, and later calls then stop at the check below.
    jclass vr = classRef.get([&] { return static_cast<jclass>(env->NewGlobalRef(vrClass)); });
    if (!hostStillUsable(env, vr))
        return nullptr;
    jfieldID left = leftField.get([&] { return env->GetStaticFieldID(vr, "leftHWND", "I"); });
    if (!hostStillUsable(env, left))
        return nullptr;
    jfieldID right = rightField.get([&] { return env->GetStaticFieldID(vr, "rightHWND", "I"); });
    if (!hostStillUsable(env, right))
        return nullptr;
    // The host keeps window handles as 32-bit ints.
    windows[0] = reinterpret_cast<HWND>(static_cast<INT_PTR>(env->GetStaticIntField(vr, left)));
    windows[1] = reinterpret_cast<HWND>(static_cast<INT_PTR>(env->GetStaticIntField(vr, right)));
    return vr;
}
