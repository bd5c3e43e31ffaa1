#include "jnihost/host_state.h"
#include "jnihost/transform_math.h"

#include <windows.h>

namespace jnihost {

using namespace detail;

namespace {

struct NativeName {
    const char* name;
    int argumentBytes;
};

#if defined(_WIN64)
// A 64-bit JVM looks a native up by its plain name alone: x64 has one calling
// convention and no decoration, so a decorated export is never bound.
void* resolveNative(HMODULE module, const std::wstring& path, const char* jniName, int)
{
    if (FARPROC f = GetProcAddress(module, jniName))
        return reinterpret_cast<void*>(f);
    throw LoadError(std::string(path.begin(), path.end()) + " does not export " + jniName);
}
#else
// A 32-bit JVM looks a native up as "_<name>@<argument bytes>" (the stdcall
// decoration) and then undecorated.
void* resolveNative(HMODULE module, const std::wstring& path, const char* jniName, int argBytes)
{
    std::string decorated = "_" + std::string(jniName) + "@" + std::to_string(argBytes);
    if (FARPROC f = GetProcAddress(module, decorated.c_str()))
        return reinterpret_cast<void*>(f);
    if (FARPROC f = GetProcAddress(module, jniName))
        return reinterpret_cast<void*>(f);
    throw LoadError(std::string(path.begin(), path.end()) + " exports neither " + decorated + " nor " + jniName);
}
#endif

void runNative(JavaHost::State& host, const char* name, bool bound, const std::function<void(JNIEnv*, jclass)>& invoke)
{
    // This check and the next come before any change of state, so a refused call leaves the
    // pending exception and the frame as they were.
    if (!bound)
        throw std::logic_error(std::string("the native ") + name +
                               " is not bound: call loadLibrary or bindNatives first");
    Vm& v = vm();
    // The Vm holds a single frame, so a native started from a host call hook would disturb the one
    // in progress.
    if (v.inNative)
        throw std::logic_error(std::string("the native ") + name + " was called from inside " + v.frame.native);
    host.pending = nullptr; // the Java caller has dealt with what the last call threw
    openFrame(name);
    // Made after openFrame so that it belongs to the new frame and goes stale with it. The false
    // keeps it out of the count of locals.
    jclass cls = static_cast<jclass>(newRef(mirrorOf(&vrClassModel()), RefKind::Local, false));
    invoke(&v.env, cls);
    closeFrame();
}

// Methods and instance members are passed over, so "quitVR" throws just as an unknown name does.
const MemberModel* staticFieldModel(const std::string& name)
{
    for (const MemberModel& m : vrClassModel().members)
        if (!m.isMethod && m.isStatic && name == m.name)
            return &m;
    throw std::logic_error("NET/zarnik/console/VR has no static field " + name);
}

} // namespace

JavaHost::State::StaticValue& JavaHost::State::staticField(const std::string& name)
{
    // The map adds a zero entry on first use, so a field nobody has set reads as 0 or null.
    return statics[staticFieldModel(name)];
}

JavaHost::JavaHost() : state_(std::make_unique<State>())
{
    Vm& v = vm();
    // A constructor that throws runs no destructor, so vm().host still points to the first host
    // afterwards.
    if (v.host)
        throw std::logic_error("only one JavaHost may be alive at a time");
    v.host = state_.get();
}

// Heap objects and references stay in the Vm. From here until another host is built, a JNI call
// aborts in currentHost.
JavaHost::~JavaHost() { vm().host = nullptr; }

// The library stays loaded, as a JVM keeps native libraries until its class
// loader goes away.
void JavaHost::loadLibrary(const std::wstring& path)
{
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module)
        throw LoadError("cannot load " + std::string(path.begin(), path.end()) + " (error " +
                        std::to_string(GetLastError()) + ")");
    // Filled in a local and stored only once all four are found, so a LoadError leaves the earlier
    // bindings in place.
    Natives n;
    n.vrInit =
        reinterpret_cast<decltype(n.vrInit)>(resolveNative(module, path, "Java_NET_zarnik_console_VR_vrInit", 12));
    n.vrDestroy =
        reinterpret_cast<decltype(n.vrDestroy)>(resolveNative(module, path, "Java_NET_zarnik_console_VR_vrDestroy", 8));
    n.getEyeTransforms = reinterpret_cast<decltype(n.getEyeTransforms)>(
        resolveNative(module, path, "Java_NET_zarnik_console_VR_getEyeTransforms", 8));
    n.submitFrame = reinterpret_cast<decltype(n.submitFrame)>(
        resolveNative(module, path, "Java_NET_zarnik_console_VR_submitFrame", 8));
    state_->natives = n;
}

void JavaHost::bindNatives(const Natives& natives) { state_->natives = natives; }

void JavaHost::vrInit(jint scale)
{
    auto f = state_->natives.vrInit;
    // f also serves as the bound argument: a null pointer converts to false, and runNative then
    // throws instead of calling it.
    runNative(*state_, "vrInit", f, [&](JNIEnv* e, jclass c) { f(e, c, scale); });
}

void JavaHost::vrDestroy()
{
    auto f = state_->natives.vrDestroy;
    runNative(*state_, "vrDestroy", f, [&](JNIEnv* e, jclass c) { f(e, c); });
}

void JavaHost::getEyeTransforms()
{
    auto f = state_->natives.getEyeTransforms;
    runNative(*state_, "getEyeTransforms", f, [&](JNIEnv* e, jclass c) { f(e, c); });
}

void JavaHost::submitFrame()
{
    auto f = state_->natives.submitFrame;
    runNative(*state_, "submitFrame", f, [&](JNIEnv* e, jclass c) { f(e, c); });
}

void JavaHost::setStaticInt(const std::string& field, jint value)
{
    // An unknown name has already thrown inside staticFieldModel; this turns away object fields
    // such as leftEyeTransform.
    if (staticFieldModel(field)->descriptor[0] != 'I')
        throw std::logic_error(field + " is not an int field");
    state_->staticField(field).i = value;
}

jint JavaHost::staticInt(const std::string& field) const
{
    if (staticFieldModel(field)->descriptor[0] != 'I')
        throw std::logic_error(field + " is not an int field");
    // Reading may add the zero entry to the map even though the method is const, because the State
    // is reached through a pointer.
    return state_->staticField(field).i;
}

void JavaHost::setStaticObject(const std::string& field, ObjectId object)
{
    if (staticFieldModel(field)->descriptor[0] != 'L')
        throw std::logic_error(field + " is not an object field");
    Object* o = nullptr;
    if (object) {
        // Id 0 skips this test and stores null; any other id must belong to a Transform.
        if (!transform(object))
            throw std::logic_error("no Transform has the id " + std::to_string(object));
        // Ids count from 1, so id 3 is heap[2]. The heap is a deque, whose elements stay put when
        // others are added at its end, so the stored pointer remains valid.
        o = &vm().heap[object - 1];
    }
    state_->staticField(field).object = o;
}

ObjectId JavaHost::staticObject(const std::string& field) const
{
    if (staticFieldModel(field)->descriptor[0] != 'L')
        throw std::logic_error(field + " is not an object field");
    Object* o = state_->staticField(field).object;
    return o ? o->id : 0;
}

const TransformMatrix* JavaHost::staticTransform(const std::string& field) const
{
    // An empty field yields id 0, which transform answers with null.
    return transform(staticObject(field));
}

const TransformMatrix* JavaHost::transform(ObjectId object) const
{
    Vm& v = vm();
    if (object < 1 || object > static_cast<ObjectId>(v.heap.size()))
        return nullptr;
    Object& o = v.heap[object - 1];
    // Class mirrors and throwables share the heap with Transforms, so an id in range may still be
    // of the wrong kind.
    if (o.kind != ObjectKind::Instance || o.cls != &transformClassModel())
        return nullptr;
    return &o.matrix;
}

ObjectId JavaHost::newTransform()
{
    Object* o = newObject(ObjectKind::Instance, &transformClassModel());
    // Calls the matrix code directly instead of invokeJava, so neither the hook nor an injected
    // fault takes effect here.
    makeIdentity(o->matrix);
    return o->id;
}

const std::vector<std::string>& JavaHost::violations() const { return state_->violations; }

std::string JavaHost::violationReport() const
{
    std::string report;
    for (const std::string& v : state_->violations)
        report += v + "\n";
    return report;
}

const std::vector<Lookup>& JavaHost::lookups() const { return state_->lookups; }
const std::vector<JniCall>& JavaHost::jniCalls() const { return state_->jniCalls; }

std::vector<std::string> JavaHost::jniCallNames() const
{
    std::vector<std::string> names;
    for (const JniCall& c : state_->jniCalls)
        names.push_back(c.function);
    return names;
}

const std::vector<HostCall>& JavaHost::hostCalls() const { return state_->hostCalls; }

std::optional<JavaException> JavaHost::pendingException() const
{
    if (!state_->pending)
        return std::nullopt;
    // The name and message are copied, so the result outlives the next native call, which resets
    // pending.
    return JavaException{state_->pending->cls->name, state_->pending->message};
}

void JavaHost::clearPendingException() { state_->pending = nullptr; }

void JavaHost::clearRecords()
{
    // Static fields, the pending exception, the hook and the fault rules are kept, and the rules'
    // call counts run on.
    state_->violations.clear();
    state_->lookups.clear();
    state_->jniCalls.clear();
    state_->hostCalls.clear();
}

// An empty function removes the hook, since invokeJava tests it before calling.
void JavaHost::setHostCallHook(std::function<void(const HostCall&)> hook) { state_->hook = std::move(hook); }

void JavaHost::injectFault(const std::string& method, Fault fault, int onCall)
{
    bool transformMethod = false, anyMethod = false;
    for (const ClassModel* cls : {&vrClassModel(), &transformClassModel()})
        for (const MemberModel& m : cls->members)
            if (m.isMethod && !m.isNative && method == m.name) {
                anyMethod = true;
                // A constructor returns no object, so "<init>" can be made to throw but not to
                // return null.
                transformMethod |= cls == &transformClassModel() && method != "<init>";
            }
    if (!anyMethod)
        throw std::logic_error("no host method is called " + method);
    if (fault == Fault::ReturnNull && !transformMethod)
        throw std::logic_error(method + " returns no object, so it cannot return null");
    // The count starts at 0 and goes up before it is compared, so with onCall 2 the first call
    // works, the second fails and the third works again. Rules add up: when several match the same
    // call, the one added last decides.
    state_->faults.push_back({method, fault, onCall, 0});
}

void JavaHost::clearFaults() { state_->faults.clear(); }

} // namespace jnihost
