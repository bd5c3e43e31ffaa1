// Runs a small fake native of a test as if it were getEyeTransforms, so that a
// test can make exactly the JNI calls it wants to see answered.
#pragma once

#include "jnihost/java_host.h"

using FakeNative = void(JNICALL*)(JNIEnv*, jclass);

inline void runFakeNative(jnihost::JavaHost& host, FakeNative native)
{
    jnihost::Natives natives;
    natives.getEyeTransforms = native;
    host.bindNatives(natives);
    host.getEyeTransforms();
}

constexpr const char* transformClassName = "NET/zarnik/scape/Transform";
constexpr const char* transformType = "LNET/zarnik/scape/Transform;";
