// Float arguments travel through a va_list as doubles; the host narrows each to
// the float parameter of the method's descriptor, for the variadic, V and A
// forms alike.
#include "tests/jnihost/fake_native.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>

using jnihost::JavaHost;

namespace {

// Values whose float is not the double: rounded, tied to even, underflowed.
constexpr double wide[4] = {0.1, 16777217.0, 1e-50, 1.0 / 3.0};
// 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and the tie goes to the
// even one. 1e-50 lies below the smallest float above zero and becomes 0.
const float narrowed[4] = {0.1f, 16777216.0f, 0.0f, 1.0f / 3.0f};

// formName uses these values as indexes into its names, so the two must keep the same order.
enum class Form { Variadic, V, A };
// Selects the branch in the native, which cannot take a parameter, and so must be set before
// runFakeNative.
Form form;

// The natives' own C++ wrappers always take the V form; a C native calls the
// variadic slot itself.
jobject callObjectV(JNIEnv* env, jobject obj, jmethodID m, ...)
{
    va_list list;
    va_start(list, m);
    // The helper's own ellipsis keeps the doubles as they are, and the list goes straight to the V
    // slot without passing a typed float parameter.
    jobject r = env->functions->CallObjectMethodV(env, obj, m, list);
    va_end(list);
    return r;
}

void callStaticV(JNIEnv* env, jclass cls, jmethodID m, ...)
{
    va_list list;
    va_start(list, m);
    env->functions->CallStaticVoidMethodV(env, cls, m, list);
    va_end(list);
}

void JNICALL callWithWideArguments(JNIEnv* env, jclass vr)
{
    jclass tc = env->FindClass(transformClassName);
    // The constructor is a host call too, so it comes first in hostCalls and moves moveTo to index
    // 1 and movePilotBy to index 2.
    jobject t = env->NewObject(tc, env->GetMethodID(tc, "<init>", "()V"));
    jmethodID moveTo = env->GetMethodID(tc, "moveTo", "(FFF)LNET/zarnik/scape/Transform;");
    jmethodID movePilotBy = env->GetStaticMethodID(vr, "movePilotBy", "(FFFF)V");
    // A jvalue holds a real float and nothing widens it, so the A form is given the values already
    // narrowed. moveTo takes three parameters and does not need the fourth element.
    jvalue a[4];
    for (int i = 0; i < 4; i++)
        a[i].f = narrowed[i];
    switch (form) {
    case Form::Variadic:
        // The call goes through the function table because env->CallObjectMethod would end in the
        // V slot. Passing doubles matches what C's promotion does to a float in a variadic call.
        env->functions->CallObjectMethod(env, t, moveTo, wide[0], wide[1], wide[2]);
        env->functions->CallStaticVoidMethod(env, vr, movePilotBy, wide[0], wide[1], wide[2], wide[3]);
        break;
    case Form::V:
        callObjectV(env, t, moveTo, wide[0], wide[1], wide[2]);
        callStaticV(env, vr, movePilotBy, wide[0], wide[1], wide[2], wide[3]);
        break;
    case Form::A:
        env->CallObjectMethodA(t, moveTo, a);
        env->CallStaticVoidMethodA(vr, movePilotBy, a);
        break;
    }
}

class FloatArguments : public testing::TestWithParam<Form> { };

} // namespace

TEST_P(FloatArguments, areNarrowedToTheMethodsFloatParameters)
{
    JavaHost host;
    form = GetParam();
    runFakeNative(host, callWithWideArguments);

    EXPECT_EQ(host.violationReport(), "");
    const auto& calls = host.hostCalls();
    ASSERT_EQ(calls.size(), 3u); // <init>, moveTo, movePilotBy
    EXPECT_EQ(calls[1].method, "moveTo");
    EXPECT_EQ(calls[1].args, std::vector<float>(narrowed, narrowed + 3));
    EXPECT_EQ(calls[2].method, "movePilotBy");
    EXPECT_EQ(calls[2].className, "NET/zarnik/console/VR");
    // A static call has no receiver, which the record shows as object 0.
    EXPECT_EQ(calls[2].target, 0);
    EXPECT_EQ(calls[2].args, std::vector<float>(narrowed, narrowed + 4));
    // Column 3 holds the translation. The object is fresh from its constructor, so moveTo's
    // arguments must appear there exactly, with no tolerance.
    const jnihost::TransformMatrix& m = *host.transform(calls[1].target);
    EXPECT_EQ(m.m[0][3], narrowed[0]);
    EXPECT_EQ(m.m[1][3], narrowed[1]);
    EXPECT_EQ(m.m[2][3], narrowed[2]);
}

// Googletest builds the test names from these strings, so each must be unique and made of letters,
// digits or underscores.
std::string formName(const testing::TestParamInfo<Form>& info)
{
    const char* names[] = {"Variadic", "V", "A"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Forms, FloatArguments, testing::Values(Form::Variadic, Form::V, Form::A), formName);

namespace {

void JNICALL passNegatedZero(JNIEnv* env, jclass vr)
{
    env->CallStaticVoidMethod(vr, env->GetStaticMethodID(vr, "movePilotBy", "(FFFF)V"), 0.0f, -0.0f, 1.0f, 90.0f);
}

} // namespace

TEST(FloatArguments, keepTheSignOfZero)
{
    JavaHost host;
    runFakeNative(host, passNegatedZero);
    ASSERT_EQ(host.hostCalls().size(), 1u);
    // -0.0f == 0.0f is true, so only signbit can tell whether the sign survived the trip through
    // double and back.
    EXPECT_FALSE(std::signbit(host.hostCalls()[0].args[0]));
    EXPECT_TRUE(std::signbit(host.hostCalls()[0].args[1]));
}
