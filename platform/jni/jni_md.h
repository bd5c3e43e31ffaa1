// Machine-dependent JNI types for a Windows JVM, 32- or 64-bit as the build is
// (the JDK on this build machine ships only its own platform's version of this
// header).
#pragma once

// The product exports its natives through a .def file alone, under the names the
// JVM of its architecture looks up, and builds with JNIEXPORT defined empty.
#ifndef JNIEXPORT
#define JNIEXPORT __declspec(dllexport)
#endif
#define JNIIMPORT __declspec(dllimport)
#if defined(_WIN64)
// One calling convention on x64: a 64-bit JVM looks the natives up undecorated.
#define JNICALL
#else
#define JNICALL __stdcall
#endif

// long is 32 bits on 64-bit Windows as well: jint stays 32 bits, jlong 64.
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;
