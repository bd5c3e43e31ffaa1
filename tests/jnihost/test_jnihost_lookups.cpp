// Look-ups answer as a JVM does: the members of the host classes by name and
// descriptor, and null with the matching error pending for anything else.
#include "tests/jnihost/fake_native.h"

#include <gtest/gtest.h>

using jnihost::JavaHost;

namespace {

// One look-up and its expected answer. For FindClass only className is used, and name and
// descriptor stay empty.
struct LookupCase {
    const char* function; // FindClass, GetMethodID, GetStaticMethodID, GetStaticFieldID
    const char* className;
    const char* name;
    const char* descriptor;
    const char* error; // expected pending exception class; null when found
};

// A native's signature has no room for a test parameter, so the case reaches it through this
// pointer, which must be set before runFakeNative.
const LookupCase* currentCase;
bool lookupReturnedNull;

void JNICALL lookUpCurrentCase(JNIEnv* env, jclass vr)
{
    const LookupCase& c = *currentCase;
    std::string function = c.function;
    if (function == "FindClass") {
        // A class look-up is complete here. Going on would add a member look-up to the record and
        // hide this one from the test, which reads the last entry.
        lookupReturnedNull = env->FindClass(c.className) == nullptr;
        return;
    }
    // VR's own class arrives as the native's argument. For Transform, FindClass first adds an
    // entry of its own to the look-up record, ahead of the member look-up being tested.
    jclass cls = std::string(c.className) == "NET/zarnik/console/VR" ? vr : env->FindClass(c.className);
    // A function name that matches none of the branches ends up in GetStaticFieldID. The test
    // compares the recorded function with the case's, so a misspelt case fails instead of passing
    // unnoticed.
    if (function == "GetMethodID")
        lookupReturnedNull = env->GetMethodID(cls, c.name, c.descriptor) == nullptr;
    else if (function == "GetStaticMethodID")
        lookupReturnedNull = env->GetStaticMethodID(cls, c.name, c.descriptor) == nullptr;
    else
        lookupReturnedNull = env->GetStaticFieldID(cls, c.name, c.descriptor) == nullptr;
}

class Lookup : public testing::TestWithParam<LookupCase> { };

} // namespace

TEST_P(Lookup, answersLikeAJvm)
{
    JavaHost host;
    currentCase = &GetParam();
    runFakeNative(host, lookUpCurrentCase);

    EXPECT_EQ(host.violationReport(), "");
    // The native makes at least one look-up in every branch, so the list is not empty. The last
    // entry is the one under test, whether or not a FindClass came before it.
    const jnihost::Lookup& last = host.lookups().back();
    EXPECT_EQ(last.function, GetParam().function);
    EXPECT_EQ(last.className, GetParam().className);
    EXPECT_EQ(last.found, GetParam().error == nullptr);
    EXPECT_EQ(lookupReturnedNull, GetParam().error != nullptr);
    auto pending = host.pendingException();
    if (GetParam().error) {
        // ASSERT leaves the test here if nothing is pending, because the lines below read through
        // the optional result.
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->className, GetParam().error);
        // The message names what was not found: the class for FindClass, the member otherwise. The
        // rotate case expects "rotate", without class or descriptor, and the dotted class name is
        // expected back with its dots.
        EXPECT_EQ(pending->message,
                  std::string(GetParam().function) == "FindClass" ? GetParam().className : GetParam().name);
    } else {
        EXPECT_FALSE(pending) << pending->className;
    }
}

// Every member here must be found with exactly this descriptor and leave no exception pending. An
// entry whose look-up starts to fail means that natives asking for that member would fail too.
INSTANTIATE_TEST_SUITE_P(
    HostContractMembers, Lookup,
    testing::Values(
        LookupCase{"FindClass", "NET/zarnik/scape/Transform", "", "", nullptr},
        LookupCase{"FindClass", "java/lang/RuntimeException", "", "", nullptr},
        LookupCase{"GetMethodID", transformClassName, "<init>", "()V", nullptr},
        LookupCase{"GetMethodID", transformClassName, "makeIdentity", "()LNET/zarnik/scape/Transform;", nullptr},
        LookupCase{"GetMethodID", transformClassName, "moveTo", "(FFF)LNET/zarnik/scape/Transform;", nullptr},
        LookupCase{"GetMethodID", transformClassName, "spin", "(FFFF)LNET/zarnik/scape/Transform;", nullptr},
        LookupCase{"GetStaticFieldID", "NET/zarnik/console/VR", "leftEyeTransform", transformType, nullptr},
        LookupCase{"GetStaticFieldID", "NET/zarnik/console/VR", "rightEyeTransform", transformType, nullptr},
        LookupCase{"GetStaticFieldID", "NET/zarnik/console/VR", "leftHWND", "I", nullptr},
        LookupCase{"GetStaticFieldID", "NET/zarnik/console/VR", "rightHWND", "I", nullptr},
        LookupCase{"GetStaticMethodID", "NET/zarnik/console/VR", "quitVR", "()V", nullptr},
        LookupCase{"GetStaticMethodID", "NET/zarnik/console/VR", "movePilotBy", "(FFFF)V", nullptr}));

// Each case is a near miss: a name that does not exist, dots in place of slashes, a descriptor
// that differs in one type, or a member asked for through the wrong kind of look-up. The field m
// and makeIdentity are instance members asked for as static, and quitVR is static but asked for as
// an instance method. Object does not match the eye field either, because descriptors are compared
// exactly and not by assignability.
INSTANTIATE_TEST_SUITE_P(
    UnknownOrMismatched, Lookup,
    testing::Values(
        LookupCase{"FindClass", "NET/zarnik/scape/Transformer", "", "", "java/lang/NoClassDefFoundError"},
        LookupCase{"FindClass", "NET.zarnik.scape.Transform", "", "", "java/lang/NoClassDefFoundError"},
        LookupCase{"GetStaticFieldID", "NET/zarnik/console/VR", "centreHWND", "I", "java/lang/NoSuchFieldError"},
        LookupCase{"GetStaticFieldID", "NET/zarnik/console/VR", "leftHWND", "J", "java/lang/NoSuchFieldError"},
        LookupCase{"GetStaticFieldID", "NET/zarnik/console/VR", "leftEyeTransform", "Ljava/lang/Object;",
                   "java/lang/NoSuchFieldError"},
        LookupCase{"GetStaticFieldID", transformClassName, "m", "[F", "java/lang/NoSuchFieldError"},
        LookupCase{"GetMethodID", transformClassName, "spin", "(FFF)LNET/zarnik/scape/Transform;",
                   "java/lang/NoSuchMethodError"},
        LookupCase{"GetMethodID", transformClassName, "rotate", "(FFFF)LNET/zarnik/scape/Transform;",
                   "java/lang/NoSuchMethodError"},
        LookupCase{"GetMethodID", "NET/zarnik/console/VR", "quitVR", "()V", "java/lang/NoSuchMethodError"},
        LookupCase{"GetStaticMethodID", transformClassName, "makeIdentity", "()LNET/zarnik/scape/Transform;",
                   "java/lang/NoSuchMethodError"},
        LookupCase{"GetStaticMethodID", "NET/zarnik/console/VR", "movePilotBy", "(DDDD)V",
                   "java/lang/NoSuchMethodError"},
        LookupCase{"GetStaticMethodID", "NET/zarnik/console/VR", "<clinit>", "()V", "java/lang/NoSuchMethodError"}));
