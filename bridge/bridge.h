// What the natives share besides VrBridgeState.
#pragma once

#include <windows.h>

#include <jni.h>

#include "hmd_runtime.h"

// Moves the host's pilot by the head's offset from the tracking origin and its
// heading, then recentres. Runs inside getEyeTransforms, which has made vrClassRef.
void moveHostPilotByHead(JNIEnv* env);

// Draws the window's client area into the bound framebuffer; rewrites the viewport
// once the copy has succeeded and the fov's shorter-side pair once it has read the
// client rectangle.
void captureEyeWindow(HWND window, ovrRecti& viewport, ovrFovPort& fov);

// The LUID of DXGI adapter 0, or zero when DXGI gives none.
ovrGraphicsLuid defaultAdapterLuid();

// A JNI call with an exception pending, or on a null object or id, is undefined in a
// real JVM. Each call that goes on after a host result asks this first.
inline bool hostStillUsable(JNIEnv* env, const void* result)
{
    return result != nullptr && !env->ExceptionCheck();
}

// The host keeps window handles as 32-bit ints.
inline HWND windowFromHostHandle(jint handle)
{
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
}
