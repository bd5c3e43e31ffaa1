// JavaHost: the Java host and its JVM, played inside one Windows process for
// test and demo programs. It calls the four natives of NET.zarnik.console.VR the
// way a JVM of the build's architecture does (32- or 64-bit) and answers their JNI
// calls from a model of the two host classes, checking every call as strictly as
// -Xcheck:jni.
//
//   jnihost::JavaHost host;
//   host.loadLibrary(L"ZarnikVR.dll");          // or host.bindNatives({...})
//   host.setStaticInt("leftHWND", (jint)(intptr_t)leftWindow);
//   host.setStaticInt("rightHWND", (jint)(intptr_t)rightWindow);
//   host.vrInit(100);
//   host.getEyeTransforms();                     // host.staticTransform("leftEyeTransform")
//   host.submitFrame();
//   host.vrDestroy();
//   EXPECT_EQ(host.violationReport(), "");       // empty when every JNI call was legal
//
// Each native call runs like a JVM's: a fresh local-reference frame, the JNIEnv
// and the VR class as a local reference, a stdcall invocation, and the frame
// closed afterwards, so a local reference kept past the call is stale. An
// exception the native leaves pending stays visible through pendingException()
// until the next native call starts (the Java caller would have caught it).
//
// What counts as a violation (each recorded with a clear text, never fatal):
// any JNI function this host does not provide; any call other than
// ExceptionCheck/Occurred/Clear/Describe, DeleteLocalRef and DeleteGlobalRef while
// an exception is pending; a null, stale, deleted, foreign or wrongly typed
// reference or id; a static member used with another class than its own; an
// instance method called on an object of another class or through the wrong
// Call/NewObject function for its return type; a value of the wrong class stored
// into a field; more than 16 local references live in one native call (the
// class argument is not counted); a JNI call made while no native is running.
//
// JNIEnv functions provided: FindClass, GetMethodID, GetStaticMethodID,
// GetStaticFieldID, NewObject/V/A, GetStaticObjectField, SetStaticObjectField,
// GetStaticIntField, SetStaticIntField, CallObjectMethod/V/A,
// CallStaticVoidMethod/V/A, NewGlobalRef, DeleteGlobalRef, DeleteLocalRef,
// ThrowNew, ExceptionCheck, ExceptionOccurred, ExceptionClear, ExceptionDescribe.
// The classes known to FindClass are the two host classes and the throwables
// java/lang/{Throwable,Exception,RuntimeException,Error,NoClassDefFoundError,
// NoSuchFieldError,NoSuchMethodError} (which have no members here).
//
// Like one JVM per process: classes, member ids and global references outlive a
// JavaHost, because the product caches them for the life of the module. Static
// fields, records, faults and hooks belong to the JavaHost; make one per test,
// and only one at a time. Everything runs on the thread that makes the calls.
// Records grow with every call: a long-running program (the demo) calls
// clearRecords() now and then.
//
// Test-side misuse (an unknown field name, calling an unbound native) throws
// std::logic_error; a library that lacks a native throws jnihost::LoadError.
#pragma once

#include <jni.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace jnihost {

// Identifies an object of the host's heap; 0 is null.
using ObjectId = int;

// The state of a NET.zarnik.scape.Transform: the same row-major 3x4 matrix as the
// Java class keeps (rotation in columns 0 to 2, translation in column 3), built
// with the same single-precision steps.
struct TransformMatrix {
    float m[3][4];
};

// One FindClass or Get*ID call. For FindClass, className is the name asked for
// and name/descriptor are empty; otherwise className is the class argument's name.
struct Lookup {
    std::string function;
    std::string className;
    std::string name;
    std::string descriptor;
    bool found;
};

// One call of a JNIEnv function, exactly as the native made it: the C++ wrappers
// of jni.h forward CallObjectMethod, CallStaticVoidMethod and NewObject to their V
// variants, so a C++ native's calls appear as "CallObjectMethodV" and so on.
// detail is the class name for FindClass and ThrowNew, the member name for id
// look-ups, field accesses, calls and NewObject, and empty otherwise.
struct JniCall {
    std::string native; // "vrInit", "getEyeTransforms", ...
    std::string function;
    std::string detail;
};

// One call of a host method (Java code), with the float arguments as the method
// received them, narrowed from the doubles of a va_list.
struct HostCall {
    std::string className; // "NET/zarnik/scape/Transform"
    std::string method;    // "<init>", "makeIdentity", "moveTo", "spin", "quitVR", "movePilotBy"
    std::vector<float> args;
    ObjectId target; // the receiver, the new object for "<init>", 0 for a static method
    ObjectId result; // the returned object; 0 for void, null, or when it threw
};

struct JavaException {
    std::string className; // "java/lang/NoSuchFieldError"
    std::string message;
};

// What an injected fault makes a host method do instead of its work.
enum class Fault {
    ReturnNull, // return null (Transform methods only)
    Throw,      // throw java/lang/RuntimeException "injected fault in <method>"
};

struct Natives {
    void(JNICALL* vrInit)(JNIEnv*, jclass, jint) = nullptr;
    void(JNICALL* vrDestroy)(JNIEnv*, jclass) = nullptr;
    void(JNICALL* getEyeTransforms)(JNIEnv*, jclass) = nullptr;
    void(JNICALL* submitFrame)(JNIEnv*, jclass) = nullptr;
};

class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JavaHost {
public:
    JavaHost();
    ~JavaHost();
    JavaHost(const JavaHost&) = delete;
    JavaHost& operator=(const JavaHost&) = delete;

    // Binding the natives. loadLibrary resolves each one as a JVM of the build's
    // architecture does: a 32-bit one "_Java_NET_zarnik_console_VR_vrInit@12" first,
    // then the plain name; a 64-bit one the plain name alone. It throws LoadError
    // naming the library or the native that is missing. bindNatives takes
    // function pointers directly (natives linked into the test program).
    void loadLibrary(const std::wstring& path);
    void bindNatives(const Natives& natives);

    // Calling the natives of NET.zarnik.console.VR.
    void vrInit(jint scale);
    void vrDestroy();
    void getEyeTransforms();
    void submitFrame();

    // The static fields of NET.zarnik.console.VR: "leftHWND", "rightHWND" (ints),
    // "leftEyeTransform", "rightEyeTransform" (objects; 0 for null).
    void setStaticInt(const std::string& field, jint value);
    jint staticInt(const std::string& field) const;
    void setStaticObject(const std::string& field, ObjectId object);
    ObjectId staticObject(const std::string& field) const;
    // The matrix of the Transform in the field; null when the field holds none.
    const TransformMatrix* staticTransform(const std::string& field) const;
    // The matrix of a Transform object; null for 0 or an object of another class.
    const TransformMatrix* transform(ObjectId object) const;
    // A new Transform made by the host itself (not recorded as a host call).
    ObjectId newTransform();

    // Records, oldest first.
    const std::vector<std::string>& violations() const;
    std::string violationReport() const; // one line per violation; "" when none
    const std::vector<Lookup>& lookups() const;
    const std::vector<JniCall>& jniCalls() const;
    std::vector<std::string> jniCallNames() const;
    const std::vector<HostCall>& hostCalls() const;
    std::optional<JavaException> pendingException() const;
    void clearPendingException();
    void clearRecords(); // violations, look-ups, JNI calls and host calls

    // Called on each host method call, after it is recorded and before the method
    // does its work (the demo ends its loop when it sees "quitVR").
    void setHostCallHook(std::function<void(const HostCall&)> hook);
    // Makes the named host method misbehave: on every call (onCall 0) or only on
    // its onCall-th call from now (1 is the next). Throws std::logic_error for a
    // method the fault cannot apply to.
    void injectFault(const std::string& method, Fault fault, int onCall = 0);
    void clearFaults();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace jnihost
