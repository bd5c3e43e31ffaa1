// The natives of three small DLLs that tell the host which export it bound: each
// writes a code into leftHWND (1000s for the decorated exports, 2000s for the
// plain ones), vrInit adds its scale, which also shows the stdcall argument
// arrived. The .def files decide which DLL exports which names.
#include <jni.h>

namespace {

void mark(JNIEnv* env, jclass vr, jint code)
{
    env->SetStaticIntField(vr, env->GetStaticFieldID(vr, "leftHWND", "I"), code);
}

} // namespace

extern "C" {

void JNICALL decoratedVrInit(JNIEnv* env, jclass vr, jint scale) { mark(env, vr, 1000 + scale); }
void JNICALL decoratedVrDestroy(JNIEnv* env, jclass vr) { mark(env, vr, 1001); }
void JNICALL decoratedGetEyeTransforms(JNIEnv* env, jclass vr) { mark(env, vr, 1002); }
void JNICALL decoratedSubmitFrame(JNIEnv* env, jclass vr) { mark(env, vr, 1003); }

void JNICALL plainVrInit(JNIEnv* env, jclass vr, jint scale) { mark(env, vr, 2000 + scale); }
void JNICALL plainVrDestroy(JNIEnv* env, jclass vr) { mark(env, vr, 2001); }
void JNICALL plainGetEyeTransforms(JNIEnv* env, jclass vr) { mark(env, vr, 2002); }
void JNICALL plainSubmitFrame(JNIEnv* env, jclass vr) { mark(env, vr, 2003); }
}
