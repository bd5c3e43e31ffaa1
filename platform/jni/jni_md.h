// Machine-dependent JNI types for a 32-bit Windows JVM (the JDK on this build
// machine ships only its own platform's version of this header).
#pragma once

// The product exports its natives through a .def file alone, under the names a
// 32-bit JVM looks up first, and builds with JNIEXPORT defined empty.
#ifndef JNIEXPORT
#define JNIEXPORT __declspec(dllexport)
#endif
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;
