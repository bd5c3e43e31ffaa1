// The heap, references and local frames of the one JVM in this process.
#include "jnihost/host_state.h"

namespace jnihost::detail {

namespace {

// Dead refs wait this long before their slot is reused: long enough that a ref
// kept from an earlier native call is still recognised as stale.
constexpr size_t retiredBeforeReuse = 4096;
constexpr int localCapacity = 16;

} // namespace

Vm& vm()
{
    static Vm* instance = [] {
        Vm* v = new Vm; // never destroyed: the product may hold its references until exit
        fillUnavailableFunctions(v->functions);
        fillProvidedFunctions(v->functions);
        v->env.functions = &v->functions;
        return v;
    }();
    return *instance;
}

Object* newObject(ObjectKind kind, const ClassModel* cls)
{
    Vm& v = vm();
    v.heap.push_back(Object{kind, cls, ++v.lastId, TransformMatrix{}, std::string()});
    return &v.heap.back();
}

Object* mirrorOf(const ClassModel* cls)
{
    Vm& v = vm();
    Object*& mirror = v.mirrors[cls];
    if (!mirror)
        mirror = newObject(ObjectKind::ClassMirror, cls);
    return mirror;
}

jobject newRef(Object* object, RefKind kind, bool counted)
{
    if (!object)
        return nullptr;
    Vm& v = vm();
    Ref* ref;
    if (!v.reusable.empty()) {
        ref = v.reusable.back();
        v.reusable.pop_back();
    } else {
        v.refs.emplace_back();
        ref = &v.refs.back();
        v.knownRefs.insert(ref);
    }
    *ref = Ref{object, kind, true, v.frame.serial, v.frame.native, counted};
    if (kind == RefKind::Local) {
        v.frame.locals.push_back(ref);
        if (!counted)
            return reinterpret_cast<jobject>(ref);
        if (++v.frame.liveLocals > localCapacity && !v.frame.overflowReported && v.host) {
            v.frame.overflowReported = true;
            v.host->violations.push_back(std::string(v.frame.native) +
                                         ": more than 16 local references live in one native call");
        }
    }
    return reinterpret_cast<jobject>(ref);
}

void retireRef(Ref* ref)
{
    Vm& v = vm();
    ref->live = false;
    if (ref->kind == RefKind::Local && ref->counted && ref->frame == v.frame.serial)
        v.frame.liveLocals--;
    v.retired.push_back(ref);
    if (v.retired.size() > retiredBeforeReuse) {
        v.reusable.push_back(v.retired.front());
        v.retired.pop_front();
    }
}

void openFrame(const char* native)
{
    Vm& v = vm();
    v.frame.native = native;
    v.frame.serial++;
    v.frame.liveLocals = 0;
    v.frame.overflowReported = false;
    v.frame.locals.clear();
    v.inNative = true;
}

void closeFrame()
{
    Vm& v = vm();
    for (Ref* ref : v.frame.locals)
        if (ref->live)
            retireRef(ref);
    v.frame.locals.clear();
    v.frame.liveLocals = 0;
    v.inNative = false;
}

} // namespace jnihost::detail
