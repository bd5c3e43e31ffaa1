// The JNI host's model of the Java classes a native can reach: the two host
// classes with exactly the members javac gives them (the static initializer
// aside), and the throwables this JVM raises or lets a native throw. A member's
// address is its jfieldID or jmethodID.
#pragma once

#include <string>
#include <vector>

namespace jnihost {

struct MemberModel {
    const char* name;
    const char* descriptor;
    bool isMethod;
    bool isStatic;
    bool isNative;
};

struct ClassModel {
    const char* name; // "NET/zarnik/scape/Transform"
    bool throwable;
    std::vector<MemberModel> members;
};

const ClassModel& vrClassModel();
const ClassModel& transformClassModel();
const std::vector<const ClassModel*>& modelClasses();

const ClassModel* findModelClass(const std::string& name);
const MemberModel* findMember(const ClassModel& cls, const std::string& name, const std::string& descriptor,
                              bool isMethod, bool isStatic);
// The class that declares the member at this address, or null when the address is
// no member of the model (a forged or foreign id).
const ClassModel* ownerOfMember(const void* member);

// One line per member, sorted: "field static leftHWND I", "method <init> ()V",
// "method static native vrInit (I)V". The form in which the model is compared
// with javap's view of the compiled classes.
std::vector<std::string> describeMembers(const ClassModel& cls);

} // namespace jnihost
