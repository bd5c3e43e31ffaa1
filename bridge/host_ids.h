// The host's ids as the natives keep them: each looked up once under a guard of its
// own, the names they are looked up by, and the check made after each host result.
#pragma once

#include <windows.h>

#include <jni.h>

// A cached host id with its own one-time guard: the first caller fills it, a caller
// arriving meanwhile waits, and it is never looked up again whatever the look-up gave.
template <typename T>
struct CachedId {
    INIT_ONCE guard = INIT_ONCE_STATIC_INIT;
    T value = nullptr;

    template <typename Fill>
    T get(Fill&& fill)
    {
        struct Call {
            CachedId* self;
            Fill* fill;
            static BOOL CALLBACK run(PINIT_ONCE, PVOID parameter, PVOID*)
            {
                Call* call = static_cast<Call*>(parameter);
                call->self->value = (*call->fill)();
                return TRUE;
            }
        } call{this, &fill};
        InitOnceExecuteOnce(&guard, &Call::run, &call, nullptr);
        return value;
    }
};

// vrInit puts a fresh Transform into each eye field; getEyeTransforms updates them.
inline constexpr char transformClassName[] = "NET/zarnik/scape/Transform";
inline constexpr char transformSignature[] = "LNET/zarnik/scape/Transform;";
inline constexpr const char* eyeTransformFieldNames[2] = {"leftEyeTransform", "rightEyeTransform"};

// A JNI call with an exception pending, or on a null object or id, is undefined in a
// real JVM. Each call that goes on after a host result asks this first.
inline bool hostStillUsable(JNIEnv* env, const void* result) { return result != nullptr && !env->ExceptionCheck(); }

// Reads leftHWND and rightHWND through one native's own class reference and field
// ids, filling them on first use. Returns the class reference, or null once the
// host has failed (the handles then stay 0).
jclass readEyeWindowHandles(JNIEnv* env, jclass vrClass, CachedId<jclass>& classRef, CachedId<jfieldID>& leftField,
                            CachedId<jfieldID>& rightField, HWND windows[2]);
