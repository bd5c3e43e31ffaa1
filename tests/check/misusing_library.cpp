// A stand-in for ZarnikVR.dll that breaks a JNI rule a JVM enforces: every
// getEyeTransforms makes a JNI call while the exception of a failed look-up is
// pending. Beside a copy of the check program, the check must say so and fail.
#include <jni.h>

extern "C" {

void JNICALL misusingVrInit(JNIEnv*, jclass, jint) { }
void JNICALL misusingVrDestroy(JNIEnv*, jclass) { }
void JNICALL misusingSubmitFrame(JNIEnv*, jclass) { }

void JNICALL misusingGetEyeTransforms(JNIEnv* env, jclass vr)
{
    env->FindClass("NET/zarnik/NoSuchClass");
    env->GetStaticFieldID(vr, "leftHWND", "I");
    env->ExceptionClear();
}
}
