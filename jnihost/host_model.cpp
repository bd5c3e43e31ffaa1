/*
 * Builds the tables of host classes and throwables on first use and answers look-ups by name or by
 * address from them. Classes are compared by pointer and members by address, so the tables must
 * stay in place and unchanged for the life of the process. modelClasses gathers them all, and the
 * searches for a class name or a member's owner run over that list.
 */
#include "jnihost/host_model.h"

#include <algorithm>

namespace jnihost {

namespace {

// JavaHost's static field accessors read a descriptor's first character to tell an object field
// (L) from an int (I).
const char* const transformType = "LNET/zarnik/scape/Transform;";

// The three flags after each descriptor are isMethod, isStatic and isNative. So true, true, false
// marks a static method written in Java, such as quitVR, which injectFault accepts, while it
// refuses the natives.
ClassModel makeVr()
{
    return {"NET/zarnik/console/VR",
            false,
            {
                {"leftEyeTransform", transformType, false, true, false},
                {"rightEyeTransform", transformType, false, true, false},
                {"leftHWND", "I", false, true, false},
                {"rightHWND", "I", false, true, false},
                // The host's own hook for movePilotBy; the library never reads it.
                {"pilot", "LNET/zarnik/console/VR$Pilot;", false, true, false},
                {"<init>", "()V", true, false, false},
                {"vrInit", "(I)V", true, true, true},
                {"vrDestroy", "()V", true, true, true},
                {"getEyeTransforms", "()V", true, true, true},
                {"submitFrame", "()V", true, true, true},
                {"quitVR", "()V", true, true, false},
                {"movePilotBy", "(FFFF)V", true, true, false},
            }};
}

ClassModel makeTransform()
{
    return {"NET/zarnik/scape/Transform",
            false,
            {
                {"m", "[F", false, false, false},
                {"<init>", "()V", true, false, false},
                {"makeIdentity", "()LNET/zarnik/scape/Transform;", true, false, false},
                {"moveTo", "(FFF)LNET/zarnik/scape/Transform;", true, false, false},
                {"spin", "(FFFF)LNET/zarnik/scape/Transform;", true, false, false},
                // The host's own read access; the library never calls it.
                {"getX", "()F", true, false, false},
                {"getY", "()F", true, false, false},
                {"getZ", "()F", true, false, false},
                {"get", "(II)F", true, false, false},
            }};
}

// With no members, findMember finds nothing in a throwable, not even a constructor.
ClassModel makeThrowable(const char* name) { return {name, true, {}}; }

} // namespace

const ClassModel& vrClassModel()
{
    // Callers must keep the reference: a copy would hold its members at other addresses, which
    // ownerOfMember would not recognise.
    static const ClassModel model = makeVr();
    return model;
}

const ClassModel& transformClassModel()
{
    static const ClassModel model = makeTransform();
    return model;
}

const std::vector<const ClassModel*>& modelClasses()
{
    // Static because the list below keeps pointers into it after this function returns.
    static const ClassModel throwables[] = {
        makeThrowable("java/lang/Throwable"),
        makeThrowable("java/lang/Exception"),
        makeThrowable("java/lang/RuntimeException"),
        makeThrowable("java/lang/Error"),
        makeThrowable("java/lang/NoClassDefFoundError"),
        makeThrowable("java/lang/NoSuchFieldError"),
        makeThrowable("java/lang/NoSuchMethodError"),
    };
    static const std::vector<const ClassModel*> all = [] {
        std::vector<const ClassModel*> classes{&vrClassModel(), &transformClassModel()};
        for (const ClassModel& cls : throwables)
            classes.push_back(&cls);
        return classes;
    }();
    return all;
}

// The match is exact and uses slashes: "java/lang/Error" is found, "java.lang.Error" gives null.
const ClassModel* findModelClass(const std::string& name)
{
    for (const ClassModel* cls : modelClasses())
        if (name == cls->name)
            return cls;
    return nullptr;
}

const MemberModel* findMember(const ClassModel& cls, const std::string& name, const std::string& descriptor,
                              bool isMethod, bool isStatic)
{
    // Both flags and both strings must match, so asking for leftHWND as an instance field gives
    // null.
    for (const MemberModel& m : cls.members)
        if (m.isMethod == isMethod && m.isStatic == isStatic && name == m.name && descriptor == m.descriptor)
            return &m;
    return nullptr;
}

const ClassModel* ownerOfMember(const void* member)
{
    // Compares addresses without reading through member, so null or a made-up pointer simply finds
    // no owner. An address past the start of an entry matches nothing either.
    for (const ClassModel* cls : modelClasses())
        for (const MemberModel& m : cls->members)
            if (&m == member)
                return cls;
    return nullptr;
}

std::vector<std::string> describeMembers(const ClassModel& cls)
{
    std::vector<std::string> lines;
    for (const MemberModel& m : cls.members) {
        std::string line = m.isMethod ? "method " : "field ";
        if (m.isStatic)
            line += "static ";
        if (m.isNative)
            line += "native ";
        line += m.name;
        line += ' ';
        line += m.descriptor;
        lines.push_back(line);
    }
    // Plain character order puts "method static movePilotBy" before "method static native vrInit",
    // and "method static quitVR" after it, so a list compared with this one must be sorted the
    // same way.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace jnihost
