// Machine-dependent JNI types for a 32-bit Windows JVM (the JDK on this build
// machine ships only its own platform's version of this header).
#pragma once

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;
