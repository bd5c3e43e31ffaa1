// The checks every JNI function of this host makes on entry and on the
// references and ids it is given, in the manner of -Xcheck:jni.
#include "jnihost/host_state.h"

#include <cstdio>
#include <cstdlib>

namespace jnihost::detail {

namespace {

// Records each JNI call and turns the references and ids a native passes into heap objects and
// members of the class model. A Call is built on the living host, and its constructor logs the
// call before checking the conditions around it. The look-up methods return null for whatever they
// reject, so their callers must test the result. A violation is only recorded, and the native runs
// on.
JavaHost::State& currentHost(const char* function)
{
    JavaHost::State* host = vm().host;
    if (!host) {
        // Nobody is left to record it: a native kept the JNIEnv past its JavaHost.
        std::fprintf(stderr, "jnihost: %s called with no JavaHost alive\n", function);
        std::abort();
    }
    return *host;
}

std::string describe(const Object* o)
{
    if (o->kind == ObjectKind::ClassMirror)
        return std::string("the class ") + o->cls->name;
    return std::string("an instance of ") + o->cls->name;
}

} // namespace

Call::Call(JNIEnv* env, const char* function, bool allowedWithPending)
    : host(currentHost(function)), function_(function)
{
    Vm& v = vm();
    // Logged before the checks, so a call that breaks a rule still appears in the records.
    host.jniCalls.push_back({v.inNative ? v.frame.native : "", function, ""});
    // An index stays right when a later push_back moves the elements; a pointer to the record
    // would dangle.
    callIndex_ = host.jniCalls.size() - 1;
    // The three checks are independent, so one call can add up to three violations.
    if (env != &v.env)
        violation("called with a JNIEnv that is not this thread's");
    if (!v.inNative)
        violation("called while no native method is running");
    if (host.pending && !allowedWithPending)
        violation("called with an exception pending (" + std::string(host.pending->cls->name) + ": " +
                  host.pending->message + ")");
}

void Call::setDetail(const std::string& detail) { host.jniCalls[callIndex_].detail = detail; }

// Builds a line such as "vrInit: CallObjectMethodV: the method id is null".
void Call::violation(const std::string& text)
{
    Vm& v = vm();
    std::string where = v.inNative ? v.frame.native : "(no native)";
    host.violations.push_back(where + ": " + function_ + ": " + text);
}

Object* Call::object(jobject handle, const char* what)
{
    if (!handle)
        return nullptr;
    Vm& v = vm();
    // The handle is looked up by value before it is read as a Ref, since a made-up pointer may not
    // be readable memory.
    if (!v.knownRefs.count(handle)) {
        violation(std::string(what) + " is not a reference made by this JVM");
        return nullptr;
    }
    const Ref* ref = reinterpret_cast<const Ref*>(handle);
    if (!ref->live) {
        // Frame serials matter for locals, so globals are told apart first. A local with serial 4
        // while frame 5 is open outlived its call; an equal serial means it was deleted during
        // this one.
        if (ref->kind == RefKind::Global)
            violation(std::string(what) + " is a deleted global reference");
        else if (ref->frame != v.frame.serial)
            violation(std::string(what) + " is a local reference of an earlier call of " + ref->native +
                      ", used after that call returned");
        else
            violation(std::string(what) + " is a deleted local reference");
        return nullptr;
    }
    return ref->object;
}

Object* Call::needClass(jobject handle, const char* what)
{
    if (!handle) {
        violation(std::string(what) + " is null");
        return nullptr;
    }
    Object* o = object(handle, what);
    // A null o was already reported by object(), so no second violation is added.
    if (o && o->kind != ObjectKind::ClassMirror) {
        violation(std::string(what) + " is not a class but " + describe(o));
        return nullptr;
    }
    return o;
}

// Throwables pass as well as plain instances; a class mirror is turned away.
Object* Call::needInstance(jobject handle, const char* what)
{
    if (!handle) {
        violation(std::string(what) + " is null");
        return nullptr;
    }
    Object* o = object(handle, what);
    if (o && o->kind == ObjectKind::ClassMirror) {
        violation(std::string(what) + " is " + describe(o) + ", not an object");
        return nullptr;
    }
    return o;
}

const MemberModel* Call::needMethod(jmethodID id, const ClassModel** owner)
{
    *owner = id ? ownerOfMember(id) : nullptr;
    const MemberModel* m = reinterpret_cast<const MemberModel*>(id);
    // The owner test comes first because m may be read only once its address is known to be in the
    // model. A field id passes it and fails on isMethod, with *owner already set.
    if (!*owner || !m->isMethod) {
        violation(id ? "the method id is not one this JVM gave out" : "the method id is null");
        return nullptr;
    }
    setDetail(m->name);
    return m;
}

const MemberModel* Call::needField(jfieldID id, const ClassModel** owner)
{
    *owner = id ? ownerOfMember(id) : nullptr;
    const MemberModel* m = reinterpret_cast<const MemberModel*>(id);
    if (!*owner || m->isMethod) {
        violation(id ? "the field id is not one this JVM gave out" : "the field id is null");
        return nullptr;
    }
    setDetail(m->name);
    return m;
}

void Call::throwNew(const ClassModel* cls, const std::string& message)
{
    Object* e = newObject(ObjectKind::Throwable, cls);
    e->message = message;
    // Replaces any exception already pending.
    host.pending = e;
}

} // namespace jnihost::detail
