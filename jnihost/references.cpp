// The heap, references and local frames of the one JVM in this process.
#include "jnihost/host_state.h"

#include <windows.h>

#include <new>

namespace jnihost::detail {

namespace {

// Dead refs wait this long before their slot is reused: long enough that a ref
// kept from an earlier native call is still recognised as stale.
constexpr size_t retiredBeforeReuse = 4096;
constexpr int localCapacity = 16;

} // namespace

void* referenceMemory(size_t bytes)
{
#if defined(_WIN64)
    // Blocks of 64 MB from 64 GB up, handed out in order: asked for by address,
    // since Wine's top-down allocations stay below 4 GB.
    static uintptr_t base = uintptr_t(1) << 36;
    static char* next = nullptr;
    static size_t left = 0;
    bytes = (bytes + 15) & ~size_t(15);
    if (bytes > left) {
        const size_t block = size_t(64) << 20;
        const size_t size = (bytes + block - 1) / block * block;
        next = nullptr;
        for (; !next && base < (uintptr_t(1) << 44); base += size)
            next = static_cast<char*>(
                VirtualAlloc(reinterpret_cast<void*>(base), size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!next)
            throw std::bad_alloc();
        left = size;
    }
    void* memory = next;
    next += bytes;
    left -= bytes;
    return memory;
#else
    return ::operator new(bytes);
#endif
}

Vm& vm()
{
    static Vm* instance = [] {
        // Never destroyed: the product may hold its references until exit.
        Vm* v = new (referenceMemory(sizeof(Vm))) Vm;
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
