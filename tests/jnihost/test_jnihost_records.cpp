// What the host records for tests, the hook that lets a test interleave host
// calls with other logs, the faults it injects, and the static fields it holds.
#include "tests/jnihost/fake_native.h"

#include <gtest/gtest.h>

using jnihost::Fault;
using jnihost::JavaHost;

namespace {

// One eye's chain as a native makes it: field, makeIdentity, moveTo, spin, field.
void JNICALL updateLeftEye(JNIEnv* env, jclass vr)
{
    // All five look-ups come before the first field access or method call. The tests below rely on
    // this order, down to the number of JNI calls made before each host call.
    jclass tc = env->FindClass(transformClassName);
    jmethodID makeIdentity = env->GetMethodID(tc, "makeIdentity", "()LNET/zarnik/scape/Transform;");
    jmethodID moveTo = env->GetMethodID(tc, "moveTo", "(FFF)LNET/zarnik/scape/Transform;");
    jmethodID spin = env->GetMethodID(tc, "spin", "(FFFF)LNET/zarnik/scape/Transform;");
    jfieldID eye = env->GetStaticFieldID(vr, "leftEyeTransform", transformType);
    jobject t = env->GetStaticObjectField(vr, eye);
    // Each call is made on the object the previous one returned, so the chain and the final store
    // depend on the methods returning their receiver.
    t = env->CallObjectMethod(t, makeIdentity);
    t = env->CallObjectMethod(t, moveTo, 10.0f, 20.0f, 20.0f);
    t = env->CallObjectMethod(t, spin, 0.0f, -0.0f, 1.0f, 90.0f);
    env->SetStaticObjectField(vr, eye, t);
}

class Records : public testing::Test {
protected:
    // Googletest makes a new fixture for each test, so records and faults do not carry over. Only
    // the left eye gets a transform; the right one stays null, and a test below relies on that.
    void SetUp() override { host.setStaticObject("leftEyeTransform", host.newTransform()); }
    JavaHost host;
};

} // namespace

TEST_F(Records, jniCallsAreRecordedInOrderWithWhatTheyNamed)
{
    runFakeNative(host, updateLeftEye);
    std::vector<std::pair<std::string, std::string>> calls;
    for (const jnihost::JniCall& c : host.jniCalls()) {
        // runFakeNative binds any fake as getEyeTransforms, so that is the native the record
        // names.
        EXPECT_EQ(c.native, "getEyeTransforms");
        calls.emplace_back(c.function, c.detail);
    }
    // The natives call CallObjectMethod, but the C++ wrapper forwards to the V slot, and the slot
    // is what gets recorded.
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::string>>{{"FindClass", transformClassName},
                                                                       {"GetMethodID", "makeIdentity"},
                                                                       {"GetMethodID", "moveTo"},
                                                                       {"GetMethodID", "spin"},
                                                                       {"GetStaticFieldID", "leftEyeTransform"},
                                                                       {"GetStaticObjectField", "leftEyeTransform"},
                                                                       {"CallObjectMethodV", "makeIdentity"},
                                                                       {"CallObjectMethodV", "moveTo"},
                                                                       {"CallObjectMethodV", "spin"},
                                                                       {"SetStaticObjectField", "leftEyeTransform"}}));
    // One class, three methods and one field were looked up. Field reads, field writes and method
    // calls do not count as look-ups.
    EXPECT_EQ(host.lookups().size(), 5u);
    EXPECT_EQ(host.violationReport(), "");
}

TEST_F(Records, transformChainReturnsTheSameObjectAndComposesItsMatrix)
{
    // Taken before the run, because the native writes the field again at the end and the
    // comparison needs the object that was there first.
    jnihost::ObjectId eye = host.staticObject("leftEyeTransform");
    runFakeNative(host, updateLeftEye);

    const auto& calls = host.hostCalls();
    ASSERT_EQ(calls.size(), 3u);
    const char* methods[] = {"makeIdentity", "moveTo", "spin"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(calls[i].method, methods[i]);
        EXPECT_EQ(calls[i].className, transformClassName);
        EXPECT_EQ(calls[i].target, eye);
        EXPECT_EQ(calls[i].result, eye);
    }
    // Comparing floats treats -0.0f and 0.0f as equal, so this line says nothing about the sign.
    EXPECT_EQ(calls[2].args, (std::vector<float>{0.0f, -0.0f, 1.0f, 90.0f}));
    EXPECT_EQ(host.staticObject("leftEyeTransform"), eye);
    // A quarter turn about the host's up axis: x goes to y, at (10, 20, 20).
    const jnihost::TransformMatrix& m = *host.staticTransform("leftEyeTransform");
    // With a sine of 1 and a cosine of 0 the turn puts 1 at [1][0] and -1 at [0][1]. The angle is
    // converted in floating point, so these need a tolerance. The spin follows the move and leaves
    // the translation as it was, so column 3 can be compared exactly.
    EXPECT_NEAR(m.m[1][0], 1.0f, 1e-6);
    EXPECT_NEAR(m.m[0][1], -1.0f, 1e-6);
    EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6);
    EXPECT_EQ(m.m[0][3], 10.0f);
    EXPECT_EQ(m.m[1][3], 20.0f);
    EXPECT_EQ(m.m[2][3], 20.0f);
}

TEST_F(Records, hookSeesEachHostCallAsItHappens)
{
    std::vector<std::string> seen;
    // The hook reads the host while the call is in progress. Six JNI calls come before
    // makeIdentity: five look-ups and one field read. Seeing 7 shows that the JNI call is recorded
    // before the hook runs.
    host.setHostCallHook([&](const jnihost::HostCall& call) {
        seen.push_back(call.method + " after " + std::to_string(host.jniCalls().size()) + " JNI calls");
    });
    runFakeNative(host, updateLeftEye);
    EXPECT_EQ(seen, (std::vector<std::string>{"makeIdentity after 7 JNI calls", "moveTo after 8 JNI calls",
                                              "spin after 9 JNI calls"}));
}

TEST_F(Records, clearRecordsStartsTheRecordsAfresh)
{
    runFakeNative(host, updateLeftEye);
    host.clearRecords();
    EXPECT_TRUE(host.jniCalls().empty());
    EXPECT_TRUE(host.lookups().empty());
    EXPECT_TRUE(host.hostCalls().empty());
}

// --- injected faults ----------------------------------------------------------

namespace {

// These are local references that end with the native, so the tests may only compare them with
// null. An element that a run does not reach keeps its value from an earlier run.
jobject chainResults[3];

void JNICALL chainAndKeepResults(JNIEnv* env, jclass vr)
{
    jclass tc = env->FindClass(transformClassName);
    jobject t = env->GetStaticObjectField(vr, env->GetStaticFieldID(vr, "leftEyeTransform", transformType));
    // Every method is called on t itself and not on the previous result, so a null from moveTo
    // does not stop spin from being called.
    chainResults[0] = env->CallObjectMethod(t, env->GetMethodID(tc, "makeIdentity", "()LNET/zarnik/scape/Transform;"));
    // With an exception pending, the GetMethodID below would break the JNI rules, so the native
    // returns at once as a careful caller would.
    if (env->ExceptionCheck())
        return;
    chainResults[1] =
        env->CallObjectMethod(t, env->GetMethodID(tc, "moveTo", "(FFF)LNET/zarnik/scape/Transform;"), 1.0f, 2.0f, 3.0f);
    if (env->ExceptionCheck())
        return;
    chainResults[2] = env->CallObjectMethod(t, env->GetMethodID(tc, "spin", "(FFFF)LNET/zarnik/scape/Transform;"), 0.0f,
                                            0.0f, 1.0f, 45.0f);
}

} // namespace

TEST_F(Records, faultReturnNullMakesATransformMethodReturnNullWithoutAnException)
{
    host.injectFault("moveTo", Fault::ReturnNull);
    runFakeNative(host, chainAndKeepResults);
    EXPECT_NE(chainResults[0], nullptr);
    EXPECT_EQ(chainResults[1], nullptr);
    EXPECT_NE(chainResults[2], nullptr);
    EXPECT_FALSE(host.pendingException());
    // A call that hits a fault is still recorded. Index 1 is moveTo, and object 0 stands for null.
    EXPECT_EQ(host.hostCalls()[1].result, 0);
    // Without the fault this element would be 1, the first argument of moveTo.
    EXPECT_EQ(host.staticTransform("leftEyeTransform")->m[0][3], 0.0f); // moveTo did not move
    EXPECT_EQ(host.violationReport(), "");
}

TEST_F(Records, faultThrowLeavesARuntimeExceptionPendingAndReturnsNull)
{
    host.injectFault("makeIdentity", Fault::Throw);
    runFakeNative(host, chainAndKeepResults);
    // Only the first result means anything here, since the native returned before it wrote the
    // other two.
    EXPECT_EQ(chainResults[0], nullptr);
    auto pending = host.pendingException();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->className, "java/lang/RuntimeException");
    EXPECT_EQ(pending->message, "injected fault in makeIdentity");
    // A second host call would mean that the native had gone on after the exception.
    EXPECT_EQ(host.hostCalls().size(), 1u);
}

TEST_F(Records, faultOnTheNthCallLeavesTheOtherCallsAlone)
{
    // The 2 picks the second call of spin. The native calls spin once per run, so the first run
    // gets an object, the second null and the third an object again.
    host.injectFault("spin", Fault::ReturnNull, 2);
    runFakeNative(host, chainAndKeepResults);
    EXPECT_NE(chainResults[2], nullptr);
    host.getEyeTransforms();
    EXPECT_EQ(chainResults[2], nullptr);
    host.getEyeTransforms();
    EXPECT_NE(chainResults[2], nullptr);
}

TEST_F(Records, faultsThatCannotApplyAreRefused)
{
    // Neither quitVR nor the constructor returns an object that could be made null. vrInit is a
    // native and not a method the host runs, and the host classes have no rotate. Each refusal is
    // a logic_error at the time of injection, so a misspelt name cannot leave a test running
    // without its fault.
    EXPECT_THROW(host.injectFault("quitVR", Fault::ReturnNull), std::logic_error);
    EXPECT_THROW(host.injectFault("<init>", Fault::ReturnNull), std::logic_error);
    EXPECT_THROW(host.injectFault("vrInit", Fault::Throw), std::logic_error);
    EXPECT_THROW(host.injectFault("rotate", Fault::Throw), std::logic_error);
}

namespace {

void JNICALL requestQuit(JNIEnv* env, jclass vr)
{
    env->CallStaticVoidMethod(vr, env->GetStaticMethodID(vr, "quitVR", "()V"));
}

} // namespace

TEST_F(Records, quitVrCanThrowAndRunsTheHook)
{
    int quits = 0;
    // The comparison adds 1 for quitVR and 0 for any other call.
    host.setHostCallHook([&](const jnihost::HostCall& call) { quits += call.method == "quitVR"; });
    host.injectFault("quitVR", Fault::Throw);
    runFakeNative(host, requestQuit);
    // The hook runs even though the call ends in an exception, so a log built from it also shows
    // calls that failed.
    EXPECT_EQ(quits, 1);
    ASSERT_TRUE(host.pendingException());
    EXPECT_EQ(host.pendingException()->message, "injected fault in quitVR");
}

// --- static fields --------------------------------------------------------------

namespace {

jint readHandles[2];
bool eyeFieldWasNull;

void JNICALL readStaticFields(JNIEnv* env, jclass vr)
{
    readHandles[0] = env->GetStaticIntField(vr, env->GetStaticFieldID(vr, "leftHWND", "I"));
    readHandles[1] = env->GetStaticIntField(vr, env->GetStaticFieldID(vr, "rightHWND", "I"));
    eyeFieldWasNull =
        env->GetStaticObjectField(vr, env->GetStaticFieldID(vr, "rightEyeTransform", transformType)) == nullptr;
    // The write comes after the reads, so readHandles[1] still holds the host's -2 and the 77 is
    // for the host to find.
    env->SetStaticIntField(vr, env->GetStaticFieldID(vr, "rightHWND", "I"), 77);
}

} // namespace

TEST_F(Records, staticFieldsHoldWhatHostAndNativeStore)
{
    // The first value needs more than 16 bits and the second is negative, so a field that was cut
    // short or lost its sign would show.
    host.setStaticInt("leftHWND", 0x10042);
    host.setStaticInt("rightHWND", -2);
    runFakeNative(host, readStaticFields);
    EXPECT_EQ(readHandles[0], 0x10042);
    EXPECT_EQ(readHandles[1], -2);
    EXPECT_TRUE(eyeFieldWasNull);
    EXPECT_EQ(host.staticInt("rightHWND"), 77);
    // A null object field gives a null pointer and not an exception, so callers must check before
    // they use the matrix.
    EXPECT_EQ(host.staticTransform("rightEyeTransform"), nullptr);
    // The name exists but holds an object, and the name on the next line does not exist at all.
    // Both are refused with the same exception type.
    EXPECT_THROW(host.setStaticInt("leftEyeTransform", 1), std::logic_error);
    EXPECT_THROW(host.staticInt("middleHWND"), std::logic_error);
}
