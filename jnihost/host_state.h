// Inside the JNI host: the heap, the reference table and the one JNIEnv, which
// live for the whole process as they would in one JVM, and the per-JavaHost state
// (static fields, records, faults). Nothing here is thread-safe: the product and
// its tests make every call from one thread.
#pragma once

#include "jnihost/host_model.h"
#include "jnihost/java_host.h"

#include <deque>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace jnihost {

namespace detail {

enum class ObjectKind { ClassMirror, Instance, Throwable };

struct Object {
    ObjectKind kind;
    const ClassModel* cls; // the class of the instance, or the class a mirror stands for
    ObjectId id;
    TransformMatrix matrix; // Transform instances
    std::string message;    // Throwables
};

enum class RefKind { Local, Global };

// A jobject is the address of one of these. Dead refs are kept for a while
// before reuse, so that a stale ref is recognised rather than silently aliased.
struct Ref {
    Object* object;
    RefKind kind;
    bool live;
    unsigned frame;     // the native call that made a local ref
    const char* native; // its name, for the violation text
    bool counted;       // against the frame's 16 locals (the class argument is not)
};

// The local-reference frame of the native call in progress.
struct Frame {
    const char* native = nullptr;
    unsigned serial = 0;
    int liveLocals = 0;
    bool overflowReported = false;
    std::vector<Ref*> locals;
};

// Memory for the references and the JNIEnv: on x64 above 4 GB, where a JVM's may
// lie, so that a native that keeps one in 32 bits holds an address the host does
// not know rather than one that happens to work. Never given back: a Vm lives as
// long as the process.
void* referenceMemory(size_t bytes);
template <typename T>
struct ReferenceAllocator {
    using value_type = T;
    ReferenceAllocator() = default;
    template <typename U>
    ReferenceAllocator(const ReferenceAllocator<U>&)
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(referenceMemory(count * sizeof(T))); }
    void deallocate(T*, size_t) { }
    template <typename U>
    bool operator==(const ReferenceAllocator<U>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const ReferenceAllocator<U>&) const
    {
        return false;
    }
};

struct Vm {
    std::deque<Object> heap; // never collected
    std::deque<Ref, ReferenceAllocator<Ref>> refs;
    std::unordered_set<const void*> knownRefs;
    std::deque<Ref*> retired;
    std::vector<Ref*> reusable;
    std::map<const ClassModel*, Object*> mirrors;
    ObjectId lastId = 0;

    JNINativeInterface_ functions{};
    JNIEnv env{};
    JavaHost::State* host = nullptr;
    bool inNative = false;
    Frame frame;
};

Vm& vm();

Object* newObject(ObjectKind kind, const ClassModel* cls);
Object* mirrorOf(const ClassModel* cls);
jobject newRef(Object* object, RefKind kind, bool counted = true); // null for a null object
void retireRef(Ref* ref);
void openFrame(const char* native);
void closeFrame();

// Fills every slot of the function table: the JNI functions this host provides,
// and for every other slot a stub that records a violation naming it.
void fillUnavailableFunctions(JNINativeInterface_& table);
void fillProvidedFunctions(JNINativeInterface_& table);

} // namespace detail

struct JavaHost::State {
    Natives natives;

    struct StaticValue {
        jint i = 0;
        detail::Object* object = nullptr;
    };
    std::map<const MemberModel*, StaticValue> statics;

    std::vector<std::string> violations;
    std::vector<Lookup> lookups;
    std::vector<JniCall> jniCalls;
    std::vector<HostCall> hostCalls;
    detail::Object* pending = nullptr;

    std::function<void(const HostCall&)> hook;
    struct FaultRule {
        std::string method;
        Fault fault;
        int onCall;
        int calls;
    };
    std::vector<FaultRule> faults;

    StaticValue& staticField(const std::string& name);
};

namespace detail {

// One JNI function call in progress: records it, checks the conditions every
// function shares (a native is running, no exception pending), and resolves the
// references and ids it is given, recording a violation for each bad one.
class Call {
public:
    Call(JNIEnv* env, const char* function, bool allowedWithPending = false);

    JavaHost::State& host;

    void setDetail(const std::string& detail);
    void violation(const std::string& text);

    // Null for a null reference (no violation) and for a bad one (violation).
    Object* object(jobject ref, const char* what);
    // A non-null reference to a class, to an instance, or anything.
    Object* needClass(jobject ref, const char* what);
    Object* needInstance(jobject ref, const char* what);
    const MemberModel* needMethod(jmethodID id, const ClassModel** owner);
    const MemberModel* needField(jfieldID id, const ClassModel** owner);

    jobject local(Object* object) { return newRef(object, RefKind::Local); }
    void throwNew(const ClassModel* cls, const std::string& message);

private:
    const char* function_;
    size_t callIndex_;
};

// Runs a host method (Java code) with its arguments already narrowed to the
// method's parameter types; returns its result object (null for void, null, or a
// thrown exception, which is then pending).
Object* invokeJava(Call& call, const ClassModel& cls, const MemberModel& method, Object* receiver,
                   const std::vector<jvalue>& args);

} // namespace detail

} // namespace jnihost
