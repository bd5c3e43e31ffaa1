// What the natives share besides VrBridgeState.
#pragma once

#include <windows.h>

#include <jni.h>

#include "VrBridgeState.h"
#include "hmd_runtime.h"

// Moves the host's pilot by the head's offset from the tracking origin and its
// heading, then recentres. Runs inside getEyeTransforms, which has made vrClassRef.
void moveHostPilotByHead(JNIEnv* env);

// The LUID of DXGI adapter 0, or zero when DXGI gives none.
ovrGraphicsLuid defaultAdapterLuid();

// A JNI call with an exception pending, or on a null object or id, is undefined in a
// real JVM. Each call that goes on after a host result asks this first.
inline bool hostStillUsable(JNIEnv* env, const void* result)
{
    return result != nullptr && !env->ExceptionCheck();
}

// Reads leftHWND and rightHWND through one native's own class reference and field
// ids, filling them on first use. Returns the class reference, or null once the
// host has failed (the handles then stay 0).
jclass readEyeWindowHandles(JNIEnv* env, jclass vrClass, CachedId<jclass>& classRef, CachedId<jfieldID>& leftField,
                            CachedId<jfieldID>& rightField, HWND windows[2]);
