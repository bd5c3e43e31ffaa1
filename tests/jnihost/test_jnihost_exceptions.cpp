// Exceptions thrown by a native stay pending for the host to see after the
// native returns; the exception functions work while one is pending.
#include "tests/jnihost/fake_native.h"

#include <gtest/gtest.h>

using jnihost::JavaHost;

namespace {

// The natives return nothing, so they leave what they saw in these globals, and a test reads them
// after runFakeNative has returned.
jboolean checkedAfterThrow;
jint throwResult;

void JNICALL throwRuntimeException(JNIEnv* env, jclass)
{
    jclass re = env->FindClass("java/lang/RuntimeException");
    throwResult = env->ThrowNew(re, "Unable to create OVR session! -3000 -3000: no HMD");
    // ExceptionCheck is among the few JNI functions that may be called while an exception is
    // pending.
    checkedAfterThrow = env->ExceptionCheck();
}

void JNICALL throwAndClear(JNIEnv* env, jclass)
{
    env->ThrowNew(env->FindClass("java/lang/RuntimeException"), "gone");
    jthrowable e = env->ExceptionOccurred();
    env->ExceptionClear();
    env->DeleteLocalRef(e);
    // FindClass is not allowed with an exception pending, so the empty violation report expected
    // by the test depends on the ExceptionClear above.
    env->FindClass(transformClassName); // legal again
}

void JNICALL doNothing(JNIEnv*, jclass) { }

} // namespace

TEST(ThrowNew, leavesTheExceptionPendingAfterTheNativeReturns)
{
    JavaHost host;
    runFakeNative(host, throwRuntimeException);

    EXPECT_EQ(throwResult, JNI_OK);
    EXPECT_EQ(checkedAfterThrow, JNI_TRUE);
    auto pending = host.pendingException();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->className, "java/lang/RuntimeException");
    EXPECT_EQ(pending->message, "Unable to create OVR session! -3000 -3000: no HMD");
    EXPECT_EQ(host.violationReport(), "");
}

TEST(ThrowNew, pendingExceptionIsCaughtByTheCallerBeforeTheNextNativeCall)
{
    JavaHost host;
    runFakeNative(host, throwRuntimeException);
    // The first run leaves its exception pending. This call throws a second one, and only a run of
    // doNothing, which throws nothing itself, can show that the host drops the old exception
    // before it enters a native.
    host.getEyeTransforms(); // the same fake again, now bound
    runFakeNative(host, doNothing);
    EXPECT_FALSE(host.pendingException());
}

TEST(ExceptionFunctions, occurredAndClearAreAllowedWhileAnExceptionIsPending)
{
    JavaHost host;
    runFakeNative(host, throwAndClear);
    EXPECT_EQ(host.violationReport(), "");
    EXPECT_FALSE(host.pendingException());
}
