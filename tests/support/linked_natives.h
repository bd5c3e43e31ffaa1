// The natives of the bridge linked into the test program, for JavaHost::bindNatives,
// so a test can look into VrBridgeState beside what the host and the runtime saw.
#pragma once

#include <NET_zarnik_console_VR.h>

#include "jnihost/java_host.h"

inline jnihost::Natives linkedNatives()
{
    jnihost::Natives natives;
    natives.vrInit = &Java_NET_zarnik_console_VR_vrInit;
    natives.vrDestroy = &Java_NET_zarnik_console_VR_vrDestroy;
    natives.getEyeTransforms = &Java_NET_zarnik_console_VR_getEyeTransforms;
    natives.submitFrame = &Java_NET_zarnik_console_VR_submitFrame;
    return natives;
}
