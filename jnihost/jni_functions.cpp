// The JNI functions this host provides, answered from the class model as a JVM
// would, and the check of each argument.
#include "jnihost/host_state.h"

#include <cstdarg>
#include <cstdio>

namespace jnihost::detail {

namespace {

// The parameter types of a method descriptor, one character each ('L' for any
// reference, arrays included), and the return type's first character.
std::vector<char> parameterTypes(const char* descriptor)
{
    std::vector<char> types;
    const char* p = descriptor + 1;
    while (*p && *p != ')') {
        bool array = false;
        while (*p == '[') {
            array = true;
            p++;
        }
        char t = *p;
        if (t == 'L')
            while (*p && *p != ';')
                p++;
        // When a descriptor ends early, p stays on the terminator, so the outer loop stops instead
        // of reading past the end.
        if (*p)
            p++;
        types.push_back(array ? 'L' : t);
    }
    return types;
}

// Unlike parameterTypes, this keeps '[' for an array, so a caller that accepts objects must test
// for both 'L' and '['. A descriptor with no closing parenthesis gives '\0', which equals none of
// the types tested for.
char returnType(const char* descriptor)
{
    const char* close = descriptor;
    while (*close && *close != ')')
        close++;
    return *close ? close[1] : '\0';
}

// Varargs promote float to double and small ints to int; the method's descriptor
// says what each parameter really is, and the value is narrowed to it.
std::vector<jvalue> readArgs(const MemberModel& m, va_list list)
{
    std::vector<jvalue> args;
    // The list carries neither types nor a count, so the descriptor alone decides what is read.
    // Each va_arg must match what the caller passed, since one read of the wrong width shifts the
    // arguments after it.
    for (char t : parameterTypes(m.descriptor)) {
        jvalue v{};
        switch (t) {
        case 'F':
            v.f = static_cast<jfloat>(va_arg(list, jdouble));
            break;
        case 'D':
            v.d = va_arg(list, jdouble);
            break;
        case 'J':
            v.j = va_arg(list, jlong);
            break;
        case 'I':
            v.i = va_arg(list, jint);
            break;
        case 'L':
            v.l = va_arg(list, jobject);
            break;
        default:
            // These types arrive promoted to int and are stored whole; on a little-endian machine
            // such as x86 the narrower union members overlay the low bytes of v.i.
            v.i = va_arg(list, int);
            break; // Z B C S
        }
        args.push_back(v);
    }
    return args;
}

std::vector<jvalue> copyArgs(const MemberModel& m, const jvalue* list)
{
    // The array is already typed, so the descriptor supplies only the count: for "(IJ)V" two
    // values are copied, and the caller's array must hold at least that many. A null list gives an
    // empty vector.
    size_t count = parameterTypes(m.descriptor).size();
    return std::vector<jvalue>(list, list + (list ? count : 0));
}

std::string fieldValueType(const MemberModel& field)
{
    // "LNET/zarnik/scape/Transform;" -> "NET/zarnik/scape/Transform"
    std::string d = field.descriptor;
    return d.size() > 2 && d[0] == 'L' ? d.substr(1, d.size() - 2) : d;
}

std::string qualified(const ClassModel* cls, const MemberModel* m) { return std::string(cls->name) + "." + m->name; }

// --- look-ups -----------------------------------------------------------------

jclass JNICALL findClass(JNIEnv* env, const char* name)
{
    // Each function installed in the table opens a Call under its own JNI name, directly or
    // through deleteRefOfKind, and makes its checks and reports through it.
    Call c(env, "FindClass");
    if (!name) {
        c.violation("the class name is null");
        return nullptr;
    }
    c.setDetail(name);
    const ClassModel* cls = findModelClass(name);
    // Logged before the result is acted on, so a failed look-up is recorded too, with false as its
    // last value.
    c.host.lookups.push_back({"FindClass", name, "", "", cls != nullptr});
    if (!cls) {
        c.throwNew(findModelClass("java/lang/NoClassDefFoundError"), name);
        return nullptr;
    }
    // mirrorOf returns the same Object for a class each time, so two look-ups of one name lead to
    // one mirror.
    return static_cast<jclass>(c.local(mirrorOf(cls)));
}

// Does the work of the three ID getters. A miss is logged first and then raised as
// NoSuchMethodError or NoSuchFieldError, carrying only the member's name and not its descriptor.
const MemberModel* lookUpMember(Call& c, const char* function, jclass clazz, const char* name, const char* sig,
                                bool isMethod, bool isStatic)
{
    // k is tested only after the name and descriptor, so a call that gets both wrong has both
    // checks made.
    Object* k = c.needClass(clazz, "clazz");
    if (!name || !sig) {
        c.violation("the name or descriptor is null");
        return nullptr;
    }
    c.setDetail(name);
    if (!k)
        return nullptr;
    const MemberModel* m = findMember(*k->cls, name, sig, isMethod, isStatic);
    c.host.lookups.push_back({function, k->cls->name, name, sig, m != nullptr});
    if (!m)
        c.throwNew(findModelClass(isMethod ? "java/lang/NoSuchMethodError" : "java/lang/NoSuchFieldError"), name);
    return m;
}

jmethodID JNICALL getMethodID(JNIEnv* env, jclass clazz, const char* name, const char* sig)
{
    Call c(env, "GetMethodID");
    // The ID handed out is the address of the MemberModel itself, and a failed look-up becomes a
    // null ID. The const_cast is needed because jmethodID points to a non-const type; needMethod
    // is where an ID comes back in.
    return reinterpret_cast<jmethodID>(
        const_cast<MemberModel*>(lookUpMember(c, "GetMethodID", clazz, name, sig, true, false)));
}

jmethodID JNICALL getStaticMethodID(JNIEnv* env, jclass clazz, const char* name, const char* sig)
{
    Call c(env, "GetStaticMethodID");
    return reinterpret_cast<jmethodID>(
        const_cast<MemberModel*>(lookUpMember(c, "GetStaticMethodID", clazz, name, sig, true, true)));
}

jfieldID JNICALL getStaticFieldID(JNIEnv* env, jclass clazz, const char* name, const char* sig)
{
    Call c(env, "GetStaticFieldID");
    return reinterpret_cast<jfieldID>(
        const_cast<MemberModel*>(lookUpMember(c, "GetStaticFieldID", clazz, name, sig, false, true)));
}

// --- static fields ----------------------------------------------------------------

// The field's storage when clazz and fieldID agree and the field has the type the
// accessor is for ('L' or 'I'); null after recording a violation otherwise.
JavaHost::State::StaticValue* staticField(Call& c, jclass clazz, jfieldID fieldID, char type,
                                          const MemberModel** field = nullptr)
{
    Object* k = c.needClass(clazz, "clazz");
    const ClassModel* owner;
    const MemberModel* f = c.needField(fieldID, &owner);
    // Both arguments are checked before either result is used, so one bad argument does not hide
    // the other. The owner is read only once f is known to be set.
    if (!k || !f)
        return nullptr;
    if (!f->isStatic) {
        c.violation("the field " + qualified(owner, f) + " is not static");
        return nullptr;
    }
    // No superclass is searched: clazz must be the very class that needField gave as the owner.
    if (k->cls != owner) {
        c.violation("the static field " + qualified(owner, f) + " used with the class " + k->cls->name);
        return nullptr;
    }
    // Arrays count as objects, so a field of type [F passes for 'L'. Other types are compared as
    // they are: a boolean field, Z, is refused by the int accessors.
    char actual = f->descriptor[0] == '[' ? 'L' : f->descriptor[0];
    if (actual != type) {
        c.violation("the field " + qualified(owner, f) + " has the type " + f->descriptor);
        return nullptr;
    }
    // Written only on success, so a caller may use its field pointer just when the returned slot
    // is not null.
    if (field)
        *field = f;
    // Storage is keyed by the MemberModel's address, so a get and a set with the same field ID
    // reach the same slot.
    return &c.host.statics[f];
}

jobject JNICALL getStaticObjectField(JNIEnv* env, jclass clazz, jfieldID fieldID)
{
    Call c(env, "GetStaticObjectField");
    auto* slot = staticField(c, clazz, fieldID, 'L');
    return slot ? c.local(slot->object) : nullptr;
}

void JNICALL setStaticObjectField(JNIEnv* env, jclass clazz, jfieldID fieldID, jobject value)
{
    Call c(env, "SetStaticObjectField");
    const MemberModel* f = nullptr;
    auto* slot = staticField(c, clazz, fieldID, 'L', &f);
    Object* o = c.object(value, "value");
    // A null value is legal and goes on to clear the field. A handle that is not null but yields
    // no object has failed its check, and must not be mistaken for null and wipe the field.
    if (!slot || (value && !o))
        return;
    // A mirror's cls is the class it stands for, so by name alone the class object of Transform
    // would pass as a Transform; hence the test of the kind. The name must equal the field's type
    // exactly, as no supertypes are looked up.
    if (o && (o->kind == ObjectKind::ClassMirror || fieldValueType(*f) != o->cls->name)) {
        c.violation(std::string("a value that is ") + (o->kind == ObjectKind::ClassMirror ? "a class" : o->cls->name) +
                    " stored into " + f->name + " of type " + f->descriptor);
        return;
    }
    // The slot keeps the Object and not the caller's reference, so the field still holds its value
    // after closeFrame retires that local reference.
    slot->object = o;
}

jint JNICALL getStaticIntField(JNIEnv* env, jclass clazz, jfieldID fieldID)
{
    Call c(env, "GetStaticIntField");
    auto* slot = staticField(c, clazz, fieldID, 'I');
    // Zero is also an ordinary field value, so the caller cannot tell a refused call by the result
    // alone.
    return slot ? slot->i : 0;
}

void JNICALL setStaticIntField(JNIEnv* env, jclass clazz, jfieldID fieldID, jint value)
{
    Call c(env, "SetStaticIntField");
    if (auto* slot = staticField(c, clazz, fieldID, 'I'))
        slot->i = value;
}

// --- calls ------------------------------------------------------------------------

// The instance method when obj and methodID agree and it returns an object.
const MemberModel* objectMethod(Call& c, Object* o, jmethodID methodID, const ClassModel** owner)
{
    // Runs even when o is null, so a bad method ID is still checked alongside a bad receiver.
    // Callers may read *owner only when this function returns a method.
    const MemberModel* m = c.needMethod(methodID, owner);
    if (!o || !m)
        return nullptr;
    if (m->isStatic) {
        c.violation("the method " + qualified(*owner, m) + " is static");
        return nullptr;
    }
    char r = returnType(m->descriptor);
    // The name is a C string, so it is wrapped in std::string to compare the text and not the
    // addresses. Constructors are refused here because they go through the NewObject functions.
    if (std::string(m->name) == "<init>" || (r != 'L' && r != '[')) {
        c.violation("the method " + qualified(*owner, m) + m->descriptor + " does not return an object");
        return nullptr;
    }
    // The receiver's class must be the owner itself; an instance of a subclass is refused, since
    // no hierarchy is walked.
    if (o->cls != *owner) {
        c.violation("the method " + qualified(*owner, m) + " called on " + std::string("an instance of ") +
                    o->cls->name);
        return nullptr;
    }
    return m;
}

jobject callObject(Call& c, Object* o, const ClassModel* owner, const MemberModel* m, const std::vector<jvalue>& args)
{
    return c.local(invokeJava(c, *owner, *m, o, args));
}

jobject JNICALL callObjectMethodV(JNIEnv* env, jobject obj, jmethodID methodID, va_list args)
{
    Call c(env, "CallObjectMethodV");
    Object* o = c.needInstance(obj, "obj");
    const ClassModel* owner;
    const MemberModel* m = objectMethod(c, o, methodID, &owner);
    // The arguments are read only once the method has passed its checks, because its descriptor is
    // what says how to read them.
    return m ? callObject(c, o, owner, m, readArgs(*m, args)) : nullptr;
}

jobject JNICALL callObjectMethod(JNIEnv* env, jobject obj, jmethodID methodID, ...)
{
    Call c(env, "CallObjectMethod");
    Object* o = c.needInstance(obj, "obj");
    const ClassModel* owner;
    const MemberModel* m = objectMethod(c, o, methodID, &owner);
    if (!m)
        return nullptr;
    // Only the variadic function itself can start the list, and va_start must name the last fixed
    // parameter. The values are copied out and the list is closed before the Java method runs, so
    // nothing later depends on this stack frame.
    va_list list;
    va_start(list, methodID);
    std::vector<jvalue> args = readArgs(*m, list);
    va_end(list);
    return callObject(c, o, owner, m, args);
}

jobject JNICALL callObjectMethodA(JNIEnv* env, jobject obj, jmethodID methodID, const jvalue* args)
{
    Call c(env, "CallObjectMethodA");
    Object* o = c.needInstance(obj, "obj");
    const ClassModel* owner;
    const MemberModel* m = objectMethod(c, o, methodID, &owner);
    return m ? callObject(c, o, owner, m, copyArgs(*m, args)) : nullptr;
}

// The static void method when clazz and methodID agree.
const MemberModel* staticVoidMethod(Call& c, jclass clazz, jmethodID methodID, const ClassModel** owner)
{
    Object* k = c.needClass(clazz, "clazz");
    const MemberModel* m = c.needMethod(methodID, owner);
    // From here on both the class and the method are known to be present, so the messages below
    // can name them.
    if (!k || !m)
        return nullptr;
    if (!m->isStatic) {
        c.violation("the method " + qualified(*owner, m) + " is not static");
        return nullptr;
    }
    if (k->cls != *owner) {
        c.violation("the static method " + qualified(*owner, m) + " called with the class " + k->cls->name);
        return nullptr;
    }
    // Only V is accepted: a static method that returns a value is a violation here, even if the
    // caller meant to ignore the result.
    if (returnType(m->descriptor) != 'V') {
        c.violation("the method " + qualified(*owner, m) + m->descriptor + " does not return void");
        return nullptr;
    }
    return m;
}

void JNICALL callStaticVoidMethodV(JNIEnv* env, jclass clazz, jmethodID methodID, va_list args)
{
    Call c(env, "CallStaticVoidMethodV");
    const ClassModel* owner;
    // A static method has no receiver, hence the null object passed to invokeJava.
    if (const MemberModel* m = staticVoidMethod(c, clazz, methodID, &owner))
        invokeJava(c, *owner, *m, nullptr, readArgs(*m, args));
}

void JNICALL callStaticVoidMethod(JNIEnv* env, jclass clazz, jmethodID methodID, ...)
{
    Call c(env, "CallStaticVoidMethod");
    const ClassModel* owner;
    const MemberModel* m = staticVoidMethod(c, clazz, methodID, &owner);
    if (!m)
        return;
    va_list list;
    va_start(list, methodID);
    std::vector<jvalue> args = readArgs(*m, list);
    va_end(list);
    invokeJava(c, *owner, *m, nullptr, args);
}

void JNICALL callStaticVoidMethodA(JNIEnv* env, jclass clazz, jmethodID methodID, const jvalue* args)
{
    Call c(env, "CallStaticVoidMethodA");
    const ClassModel* owner;
    if (const MemberModel* m = staticVoidMethod(c, clazz, methodID, &owner))
        invokeJava(c, *owner, *m, nullptr, copyArgs(*m, args));
}

// The constructor when clazz and methodID agree.
const MemberModel* constructor(Call& c, jclass clazz, jmethodID methodID, Object** k, const ClassModel** owner)
{
    *k = c.needClass(clazz, "clazz");
    // The look-up makes no distinction between a constructor and an instance method, as both come
    // from GetMethodID, so the name test below has to separate them.
    const MemberModel* m = c.needMethod(methodID, owner);
    if (!*k || !m)
        return nullptr;
    if (std::string(m->name) != "<init>") {
        c.violation("the method " + qualified(*owner, m) + " is not a constructor");
        return nullptr;
    }
    // Constructors are not inherited, so the class must be the one that declares this constructor.
    // Once this holds, the callers can pass owner to construct as the class to create.
    if ((*k)->cls != *owner) {
        c.violation("a constructor of " + std::string((*owner)->name) + " used with the class " + (*k)->cls->name);
        return nullptr;
    }
    return m;
}

jobject construct(Call& c, const ClassModel* cls, const MemberModel* init, const std::vector<jvalue>& args)
{
    // The object exists before its constructor runs, because the constructor is invoked on it as
    // the receiver.
    Object* o = newObject(ObjectKind::Instance, cls);
    // Comparing with the earlier value, and not with null, means that an exception already pending
    // is not taken for one thrown by this constructor.
    Object* pendingBefore = c.host.pending;
    invokeJava(c, *cls, *init, o, args);
    return c.host.pending != pendingBefore ? nullptr : c.local(o); // the constructor threw
}

jobject JNICALL newObjectV(JNIEnv* env, jclass clazz, jmethodID methodID, va_list args)
{
    Call c(env, "NewObjectV");
    Object* k;
    const ClassModel* owner;
    const MemberModel* m = constructor(c, clazz, methodID, &k, &owner);
    return m ? construct(c, owner, m, readArgs(*m, args)) : nullptr;
}

jobject JNICALL newObject(JNIEnv* env, jclass clazz, jmethodID methodID, ...)
{
    Call c(env, "NewObject");
    Object* k;
    const ClassModel* owner;
    const MemberModel* m = constructor(c, clazz, methodID, &k, &owner);
    if (!m)
        return nullptr;
    // Same order as in callObjectMethod: check the method, read by its descriptor, end the list,
    // then run Java code.
    va_list list;
    va_start(list, methodID);
    std::vector<jvalue> args = readArgs(*m, list);
    va_end(list);
    return construct(c, owner, m, args);
}

jobject JNICALL newObjectA(JNIEnv* env, jclass clazz, jmethodID methodID, const jvalue* args)
{
    Call c(env, "NewObjectA");
    Object* k;
    const ClassModel* owner;
    const MemberModel* m = constructor(c, clazz, methodID, &k, &owner);
    return m ? construct(c, owner, m, copyArgs(*m, args)) : nullptr;
}

// --- references -------------------------------------------------------------------

jobject JNICALL newGlobalRef(JNIEnv* env, jobject obj)
{
    Call c(env, "NewGlobalRef");
    // A null or refused obj gives a null result, because newRef returns null for a null object.
    // Otherwise the new reference is independent of obj: deleting one leaves the other live, and
    // closeFrame retires only locals.
    Object* o = c.object(obj, "obj");
    return newRef(o, RefKind::Global);
}

// DeleteGlobalRef and DeleteLocalRef: null is allowed, a reference of the other
// kind is a violation.
void deleteRefOfKind(JNIEnv* env, jobject object, RefKind kind, const char* function, const char* argument,
                     const char* otherKind)
{
    // The flag is true here and in the four exception functions below, which are all calls JNI
    // permits while an exception is pending.
    Call c(env, function, true);
    if (!object || !c.object(object, argument))
        return;
    // A jobject is the address of its Ref, as newRef made it. The cast comes after c.object has
    // accepted the handle, so the kind is not read through an unchecked pointer.
    Ref* ref = reinterpret_cast<Ref*>(object);
    if (ref->kind != kind) {
        c.violation(std::string(argument) + " is a " + otherKind + " reference");
        return;
    }
    // Marks the reference dead but does not free it. Its slot is reused only after more than 4096
    // retirements have queued up, so a second delete soon afterwards still finds it dead.
    retireRef(ref);
}

void JNICALL deleteGlobalRef(JNIEnv* env, jobject globalRef)
{
    deleteRefOfKind(env, globalRef, RefKind::Global, "DeleteGlobalRef", "globalRef", "local");
}

void JNICALL deleteLocalRef(JNIEnv* env, jobject localRef)
{
    deleteRefOfKind(env, localRef, RefKind::Local, "DeleteLocalRef", "localRef", "global");
}

// --- exceptions -------------------------------------------------------------------

jint JNICALL throwNew(JNIEnv* env, jclass clazz, const char* message)
{
    Call c(env, "ThrowNew");
    Object* k = c.needClass(clazz, "clazz");
    if (!k)
        return JNI_ERR;
    c.setDetail(k->cls->name);
    if (!k->cls->throwable) {
        c.violation(std::string("the class ") + k->cls->name + " is not a Throwable");
        return JNI_ERR;
    }
    // The exception is only made pending: control returns to the native caller, which must itself
    // stop and return. A null message becomes an empty string.
    c.throwNew(k->cls, message ? message : "");
    return JNI_OK;
}

jboolean JNICALL exceptionCheck(JNIEnv* env)
{
    Call c(env, "ExceptionCheck", true);
    return c.host.pending ? JNI_TRUE : JNI_FALSE;
}

jthrowable JNICALL exceptionOccurred(JNIEnv* env)
{
    Call c(env, "ExceptionOccurred", true);
    // Leaves the exception pending. Of these functions, only exceptionClear and exceptionDescribe
    // reset it.
    return static_cast<jthrowable>(c.local(c.host.pending));
}

void JNICALL exceptionClear(JNIEnv* env)
{
    Call c(env, "ExceptionClear", true);
    c.host.pending = nullptr;
}

// Like a JVM's: prints the exception and clears it.
void JNICALL exceptionDescribe(JNIEnv* env)
{
    Call c(env, "ExceptionDescribe", true);
    // With nothing pending, nothing is printed. The native's name is the one openFrame stored for
    // the current call.
    if (Object* e = c.host.pending)
        std::fprintf(stderr, "Exception in native %s: %s: %s\n", vm().frame.native, e->cls->name, e->message.c_str());
    c.host.pending = nullptr;
}

} // namespace

// Must run after fillUnavailableFunctions, as it does in vm(), because it overwrites stubs; in the
// reverse order the stubs would replace every function here. To provide another function, define
// it with the slot's exact type and assign it below, or its slot keeps the stub that reports a
// violation.
void fillProvidedFunctions(JNINativeInterface_& t)
{
    t.FindClass = findClass;
    t.GetMethodID = getMethodID;
    t.GetStaticMethodID = getStaticMethodID;
    t.GetStaticFieldID = getStaticFieldID;
    t.NewObject = newObject;
    t.NewObjectV = newObjectV;
    t.NewObjectA = newObjectA;
    t.GetStaticObjectField = getStaticObjectField;
    t.SetStaticObjectField = setStaticObjectField;
    t.GetStaticIntField = getStaticIntField;
    t.SetStaticIntField = setStaticIntField;
    t.CallObjectMethod = callObjectMethod;
    t.CallObjectMethodV = callObjectMethodV;
    t.CallObjectMethodA = callObjectMethodA;
    t.CallStaticVoidMethod = callStaticVoidMethod;
    t.CallStaticVoidMethodV = callStaticVoidMethodV;
    t.CallStaticVoidMethodA = callStaticVoidMethodA;
    t.NewGlobalRef = newGlobalRef;
    t.DeleteGlobalRef = deleteGlobalRef;
    t.DeleteLocalRef = deleteLocalRef;
    t.ThrowNew = throwNew;
    t.ExceptionCheck = exceptionCheck;
    t.ExceptionOccurred = exceptionOccurred;
    t.ExceptionClear = exceptionClear;
    t.ExceptionDescribe = exceptionDescribe;
}

} // namespace jnihost::detail
