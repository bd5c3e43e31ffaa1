// A Transform in the host holds, bit for bit, the matrix the Java class holds
// after the same chain of calls made through JNI. The expected matrices come
// from running NET.zarnik.scape.Transform in a JVM at build time.
#include "tests/jnihost/fake_native.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using jnihost::JavaHost;

namespace {

// Replays recorded chains of Java calls through JNI inside a fake native and compares the
// resulting matrix with the recorded bits. The test puts each chain in currentChain, because a
// native's signature has no room for it, and runChain reads it there. runChain leaves its last
// object in the static field leftEyeTransform, from which the test takes the host's matrix. Floats
// are kept as uint32_t in the table, so no conversion to text can round them.
struct Step {
    char op; // 'i' makeIdentity, 'm' moveTo, 's' spin
    uint32_t args[4];
};

struct JavaChain {
    const char* name;
    std::vector<Step> steps;
    uint32_t expected[12];
};

const JavaChain javaChains[] = {
#include "transform_java_chains.inc"
};

float fromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t toBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

const JavaChain* currentChain;

void JNICALL runChain(JNIEnv* env, jclass vr)
{
    jclass tc = env->FindClass(transformClassName);
    jmethodID init = env->GetMethodID(tc, "<init>", "()V");
    jmethodID makeIdentity = env->GetMethodID(tc, "makeIdentity", "()LNET/zarnik/scape/Transform;");
    jmethodID moveTo = env->GetMethodID(tc, "moveTo", "(FFF)LNET/zarnik/scape/Transform;");
    jmethodID spin = env->GetMethodID(tc, "spin", "(FFFF)LNET/zarnik/scape/Transform;");
    jobject t = env->NewObject(tc, init);
    for (const Step& step : currentChain->steps) {
        float a[4];
        for (int i = 0; i < 4; i++)
            a[i] = fromBits(step.args[i]);
        // Any op other than 'i' or 'm' is run as a spin.
        jobject next = step.op == 'i'   ? env->CallObjectMethod(t, makeIdentity)
                       : step.op == 'm' ? env->CallObjectMethod(t, moveTo, a[0], a[1], a[2])
                                        : env->CallObjectMethod(t, spin, a[0], a[1], a[2], a[3]);
        // Dropping the previous reference at every step keeps a long chain below the host's limit
        // of sixteen live local references per native call.
        env->DeleteLocalRef(t);
        t = next;
    }
    env->SetStaticObjectField(vr, env->GetStaticFieldID(vr, "leftEyeTransform", transformType), t);
}

} // namespace

TEST(Transform, holdsTheMatrixTheJavaClassComputesForTheSameChain)
{
    ASSERT_GT(sizeof javaChains / sizeof javaChains[0], 0u);
    for (const JavaChain& chain : javaChains) {
        SCOPED_TRACE(chain.name);
        JavaHost host;
        currentChain = &chain;
        runFakeNative(host, runChain);
        // Ends the test before the pointer below is dereferenced, as a misused call may have left
        // the field unset.
        ASSERT_EQ(host.violationReport(), "");
        const jnihost::TransformMatrix& t = *host.staticTransform("leftEyeTransform");
        // Element 7 is row 7 / 4 = 1, column 7 % 4 = 3. Comparing bits also tells 0.0 from -0.0.
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(toBits(t.m[i / 4][i % 4]), chain.expected[i])
                << "element " << i << ": " << t.m[i / 4][i % 4] << " vs Java's " << fromBits(chain.expected[i]);
    }
}
