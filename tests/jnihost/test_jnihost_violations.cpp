// Every kind of JNI misuse that -Xcheck:jni catches is recorded as a violation
// naming the native, the JNI function and the fault.
#include "tests/jnihost/fake_native.h"

#include <gtest/gtest.h>

using jnihost::JavaHost;

namespace {

// Runs natives that misuse JNI on purpose and checks the text the host records for them. Small
// helpers look up the Transform class and its members, a native makes the faulty call, and
// runFakeNative runs it as getEyeTransforms, the name its violations start with. A parameterised
// suite pairs natives with a part of the expected text. Separate tests cover functions the host
// does not provide, references kept from one call to the next and the limit on live local
// references; the last two share data with their natives through globals.
jclass transformClass(JNIEnv* env) { return env->FindClass(transformClassName); }

// Leaves two local references behind, the class and the new object, and both count towards the
// limit per native call.
jobject newTransform(JNIEnv* env)
{
    jclass tc = transformClass(env);
    return env->NewObject(tc, env->GetMethodID(tc, "<init>", "()V"));
}

jmethodID makeIdentityId(JNIEnv* env)
{
    return env->GetMethodID(transformClass(env), "makeIdentity", "()LNET/zarnik/scape/Transform;");
}

void JNICALL callUnavailableFunctions(JNIEnv* env, jclass vr)
{
    // A stdcall stub that popped the wrong amount, or a cdecl one that popped at
    // all, would leave this frame's stack pointer off and crash on return.
    env->GetVersion();
    char buffer[8];
    // The null string here and the null ids below add no violations of their own: the expected
    // report has one line per call, saying that the function is not provided.
    env->GetStringUTFRegion(nullptr, 0, 8, buffer);
    // Goes through the function table because the C++ wrapper would call CallIntMethodV instead.
    // The variadic entry leaves its arguments for the caller to pop, here with a double among them
    // that is wider than an int.
    env->functions->CallIntMethod(env, vr, nullptr, 1, 2.0, 3);
    env->GetStaticFloatField(vr, nullptr);
}

void JNICALL callWhileExceptionPending(JNIEnv* env, jclass vr)
{
    // The failed lookup leaves a NoClassDefFoundError pending. Nothing clears it, so the next call
    // is the one recorded.
    env->FindClass("NET/zarnik/console/Missing");
    env->GetStaticFieldID(vr, "leftHWND", "I");
}

// The method id is a real one, which leaves the null object as the only fault.
void JNICALL callOnNullObject(JNIEnv* env, jclass) { env->CallObjectMethod(nullptr, makeIdentityId(env)); }

void JNICALL callOnNullClass(JNIEnv* env, jclass) { env->GetStaticFieldID(nullptr, "leftHWND", "I"); }

// In C++ a jclass is also a jobject, so this compiles and the mistake can only be found at run
// time.
void JNICALL callOnAClassAsObject(JNIEnv* env, jclass vr) { env->CallObjectMethod(vr, makeIdentityId(env)); }

void JNICALL passAnObjectAsClass(JNIEnv* env, jclass)
{
    // The cast changes the C++ type alone; the host has to look at what the reference stands for.
    env->GetStaticFieldID(static_cast<jclass>(newTransform(env)), "leftHWND", "I");
}

void JNICALL callTransformMethodOnAnotherClass(JNIEnv* env, jclass vr)
{
    // The object and the method id are each valid. Only the pair is wrong, as the id belongs to
    // Transform and the object is a VR.
    jobject notATransform = env->NewObject(vr, env->GetMethodID(vr, "<init>", "()V"));
    env->CallObjectMethod(notATransform, makeIdentityId(env));
}

void JNICALL storeAClassIntoATransformField(JNIEnv* env, jclass vr)
{
    env->SetStaticObjectField(vr, env->GetStaticFieldID(vr, "leftEyeTransform", transformType), vr);
}

void JNICALL readAnObjectFieldAsInt(JNIEnv* env, jclass vr)
{
    // The field id is genuine, but its type is an object type and the getter reads an int.
    env->GetStaticIntField(vr, env->GetStaticFieldID(vr, "leftEyeTransform", transformType));
}

void JNICALL callAVoidMethodThroughCallObjectMethod(JNIEnv* env, jclass)
{
    jclass tc = transformClass(env);
    // A constructor is looked up like an instance method and its signature ends in V, so it has no
    // object to return.
    env->CallObjectMethod(newTransform(env), env->GetMethodID(tc, "<init>", "()V"));
}

void JNICALL callStaticMethodWithTheWrongClass(JNIEnv* env, jclass vr)
{
    // The id comes from vr, where quitVR is declared, and is then used with the Transform class.
    env->CallStaticVoidMethod(transformClass(env), env->GetStaticMethodID(vr, "quitVR", "()V"));
}

void JNICALL readStaticFieldWithTheWrongClass(JNIEnv* env, jclass vr)
{
    env->GetStaticIntField(transformClass(env), env->GetStaticFieldID(vr, "leftHWND", "I"));
}

void JNICALL useAForgedFieldId(JNIEnv* env, jclass vr)
{
    // A real address that is no field id. The host must know it from the ids it gave out, not from
    // whether the memory can be read.
    static int notAField;
    env->GetStaticIntField(vr, reinterpret_cast<jfieldID>(&notAField));
}

void JNICALL useAForgedReference(JNIEnv* env, jclass)
{
    static int notAReference;
    env->CallObjectMethod(reinterpret_cast<jobject>(&notAReference), makeIdentityId(env));
}

void JNICALL useADeletedLocalRef(JNIEnv* env, jclass)
{
    jclass tc = transformClass(env);
    // tc keeps its value after the delete. The expected text calls it deleted rather than unknown,
    // so the host has to remember references that are gone.
    env->DeleteLocalRef(tc);
    env->GetMethodID(tc, "makeIdentity", "()LNET/zarnik/scape/Transform;");
}

void JNICALL useADeletedGlobalRef(JNIEnv* env, jclass vr)
{
    // vr stays valid throughout, so the fault lies in the deleted reference and not in the class
    // it stood for.
    jobject global = env->NewGlobalRef(vr);
    env->DeleteGlobalRef(global);
    env->GetStaticFieldID(static_cast<jclass>(global), "leftHWND", "I");
}

// Local or global is a property of the reference and not of the object: vr and the new reference
// name the same class.
void JNICALL deleteAGlobalRefAsLocal(JNIEnv* env, jclass vr) { env->DeleteLocalRef(env->NewGlobalRef(vr)); }

void JNICALL deleteALocalRefAsGlobal(JNIEnv* env, jclass)
{
    env->DeleteGlobalRef(env->FindClass("NET/zarnik/scape/Transform"));
}

void JNICALL throwANonThrowable(JNIEnv* env, jclass vr) { env->ThrowNew(vr, "not a Throwable"); }

// The name becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there.
struct ViolationCase {
    const char* name;
    FakeNative native;
    const char* expected; // a part of the one violation's text
};

class Violation : public testing::TestWithParam<ViolationCase> { };

} // namespace

TEST_P(Violation, isRecordedWithAClearText)
{
    JavaHost host;
    runFakeNative(host, GetParam().native);
    // Exactly one: a second violation would mean that one fault set off another. The assert also
    // guards the index 0 used below.
    ASSERT_EQ(host.violations().size(), 1u) << host.violationReport();
    EXPECT_NE(host.violations()[0].find(GetParam().expected), std::string::npos) << host.violations()[0];
    // rfind from position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(host.violations()[0].rfind("getEyeTransforms: ", 0), 0u) << host.violations()[0];
}

// The C++ wrapper of CallObjectMethod calls the V form, which is why the text for NullObject names
// CallObjectMethodV.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Violation,
    testing::Values(
        ViolationCase{"ExceptionPending", callWhileExceptionPending,
                      "GetStaticFieldID: called with an exception pending "
                      "(java/lang/NoClassDefFoundError: NET/zarnik/console/Missing)"},
        ViolationCase{"NullObject", callOnNullObject, "CallObjectMethodV: obj is null"},
        ViolationCase{"NullClass", callOnNullClass, "GetStaticFieldID: clazz is null"},
        ViolationCase{"ClassAsObject", callOnAClassAsObject, "obj is the class NET/zarnik/console/VR, not an object"},
        ViolationCase{"ObjectAsClass", passAnObjectAsClass,
                      "clazz is not a class but an instance of NET/zarnik/scape/Transform"},
        ViolationCase{"MethodOfAnotherClass", callTransformMethodOnAnotherClass,
                      "NET/zarnik/scape/Transform.makeIdentity called on an instance of NET/zarnik/console/VR"},
        ViolationCase{"ClassStoredIntoTransformField", storeAClassIntoATransformField,
                      "SetStaticObjectField: a value that is a class stored into leftEyeTransform"},
        ViolationCase{"ObjectFieldReadAsInt", readAnObjectFieldAsInt,
                      "GetStaticIntField: the field NET/zarnik/console/VR.leftEyeTransform has the type"},
        ViolationCase{"VoidMethodAsObjectMethod", callAVoidMethodThroughCallObjectMethod,
                      "NET/zarnik/scape/Transform.<init>()V does not return an object"},
        ViolationCase{
            "StaticCallOnWrongClass", callStaticMethodWithTheWrongClass,
            "the static method NET/zarnik/console/VR.quitVR called with the class NET/zarnik/scape/Transform"},
        ViolationCase{"StaticFieldOnWrongClass", readStaticFieldWithTheWrongClass,
                      "the static field NET/zarnik/console/VR.leftHWND used with the class NET/zarnik/scape/Transform"},
        ViolationCase{"ForgedFieldId", useAForgedFieldId, "the field id is not one this JVM gave out"},
        ViolationCase{"ForgedReference", useAForgedReference, "obj is not a reference made by this JVM"},
        ViolationCase{"DeletedLocalRef", useADeletedLocalRef, "clazz is a deleted local reference"},
        ViolationCase{"DeletedGlobalRef", useADeletedGlobalRef, "clazz is a deleted global reference"},
        ViolationCase{"GlobalDeletedAsLocal", deleteAGlobalRefAsLocal,
                      "DeleteLocalRef: localRef is a global reference"},
        ViolationCase{"LocalDeletedAsGlobal", deleteALocalRefAsGlobal,
                      "DeleteGlobalRef: globalRef is a local reference"},
        ViolationCase{"ThrowNonThrowable", throwANonThrowable,
                      "ThrowNew: the class NET/zarnik/console/VR is not a Throwable"}),
    [](const testing::TestParamInfo<ViolationCase>& info) { return std::string(info.param.name); });

TEST(UnavailableFunction, isAViolationNamingItAndKeepsTheStackIntact)
{
    JavaHost host;
    runFakeNative(host, callUnavailableFunctions);
    EXPECT_EQ(host.violationReport(),
              "getEyeTransforms: GetVersion: this JNI function is not provided by the host\n"
              "getEyeTransforms: GetStringUTFRegion: this JNI function is not provided by the host\n"
              "getEyeTransforms: CallIntMethod: this JNI function is not provided by the host\n"
              "getEyeTransforms: GetStaticFloatField: this JNI function is not provided by the host\n");
}

// --- local references across and within native calls ---------------------------

namespace {

// Filled during vrInit and used during getEyeTransforms. By then the local reference has ended
// with its call, while the global one still holds.
jclass keptLocal;
jclass keptGlobal;

void JNICALL keepReferences(JNIEnv* env, jclass vr)
{
    keptLocal = transformClass(env);
    keptGlobal = static_cast<jclass>(env->NewGlobalRef(vr));
}

// vrInit takes one more argument than getEyeTransforms, so it needs a native with a signature of
// its own.
void JNICALL keepReferencesAtInit(JNIEnv* env, jclass vr, jint) { keepReferences(env, vr); }

void JNICALL useKeptReferences(JNIEnv* env, jclass)
{
    // The global reference is used first. The report has a single line, for GetMethodID, which
    // shows that this call was accepted.
    env->GetStaticFieldID(keptGlobal, "leftHWND", "I");
    env->GetMethodID(keptLocal, "makeIdentity", "()LNET/zarnik/scape/Transform;");
}

} // namespace

TEST(LocalReference, usedAfterItsNativeCallReturnedIsAViolationWhileAGlobalOneIsNot)
{
    JavaHost host;
    jnihost::Natives natives;
    natives.vrInit = keepReferencesAtInit;
    natives.getEyeTransforms = useKeptReferences;
    host.bindNatives(natives);
    host.vrInit(100);
    host.getEyeTransforms();
    EXPECT_EQ(host.violationReport(), "getEyeTransforms: GetMethodID: clazz is a local reference of an earlier call of "
                                      "vrInit, used after that call returned\n");
}

namespace {

// Set by the test before it runs makeLocals, which gets no arguments of its own for them.
int localsToMake;
bool deleteEach;

void JNICALL makeLocals(JNIEnv* env, jclass)
{
    for (int i = 0; i < localsToMake; i++) {
        jclass c = transformClass(env);
        if (deleteEach)
            env->DeleteLocalRef(c);
    }
}

struct LocalsCase {
    int count;
    bool deleteEach;
    bool violation;
};

class LocalCapacity : public testing::TestWithParam<LocalsCase> { };

} // namespace

TEST_P(LocalCapacity, allowsSixteenLiveLocalsPerNativeCall)
{
    JavaHost host;
    localsToMake = GetParam().count;
    deleteEach = GetParam().deleteEach;
    runFakeNative(host, makeLocals);
    runFakeNative(host, makeLocals); // a new call starts with an empty frame
    if (GetParam().violation) {
        // One violation for each of the two runs, as the seventeenth reference crosses the limit
        // in both.
        ASSERT_EQ(host.violations().size(), 2u) << host.violationReport();
        EXPECT_EQ(host.violations()[0], "getEyeTransforms: more than 16 local references live in one native call");
    } else {
        EXPECT_EQ(host.violationReport(), "");
    }
}

// 16 is the most allowed and 17 the first refused. The 40 deleted at once never have more than one
// live, so the row shows that the host counts live references and not all those made.
INSTANTIATE_TEST_SUITE_P(Counts, LocalCapacity,
                         testing::Values(LocalsCase{16, false, false}, LocalsCase{17, false, true},
                                         LocalsCase{40, true, false}));
