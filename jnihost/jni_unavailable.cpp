// Every slot of the JNI function table that this host does not provide gets a
// stub of exactly the slot's type, made from the member's type by the template
// below: non-variadic JNI functions are stdcall (the callee pops its arguments),
// variadic ones cdecl, so a stub of any other shape would corrupt the caller's
// stack. The slot names come from the JDK's jni.h (jni_slots.inc, generated).
#include "jnihost/host_state.h"

namespace jnihost::detail {

namespace {

enum Slot {
#define ZARNIK_JNI_RESERVED(name)
#define ZARNIK_JNI_FUNCTION(name) slot_##name,
#include "jni_slots.inc"
#undef ZARNIK_JNI_RESERVED
#undef ZARNIK_JNI_FUNCTION
    slotCount
};

const char* const slotNames[] = {
#define ZARNIK_JNI_RESERVED(name)
#define ZARNIK_JNI_FUNCTION(name) #name,
#include "jni_slots.inc"
#undef ZARNIK_JNI_RESERVED
#undef ZARNIK_JNI_FUNCTION
};

constexpr int reservedCount = 0
#define ZARNIK_JNI_RESERVED(name) +1
#define ZARNIK_JNI_FUNCTION(name)
#include "jni_slots.inc"
#undef ZARNIK_JNI_RESERVED
#undef ZARNIK_JNI_FUNCTION
    ;

static_assert((reservedCount + slotCount) * sizeof(void*) == sizeof(JNINativeInterface_),
              "jni_slots.inc does not list every slot of JNINativeInterface_");

void reportUnavailable(JNIEnv* env, int slot)
{
    Call c(env, slotNames[slot], true);
    c.violation("this JNI function is not provided by the host");
}

template <int SlotIndex, typename Fn>
struct Unavailable;

template <int SlotIndex, typename R, typename... A>
struct Unavailable<SlotIndex, R(JNICALL*)(JNIEnv*, A...)> {
    static R JNICALL call(JNIEnv* env, A...)
    {
        reportUnavailable(env, SlotIndex);
        return R();
    }
};

template <int SlotIndex, typename R, typename... A>
struct Unavailable<SlotIndex, R(JNICALL*)(JNIEnv*, A..., ...)> {
    static R JNICALL call(JNIEnv* env, A..., ...)
    {
        reportUnavailable(env, SlotIndex);
        return R();
    }
};

} // namespace

void fillUnavailableFunctions(JNINativeInterface_& t)
{
#define ZARNIK_JNI_RESERVED(name) t.name = nullptr;
#define ZARNIK_JNI_FUNCTION(name) t.name = &Unavailable<slot_##name, decltype(t.name)>::call;
#include "jni_slots.inc"
#undef ZARNIK_JNI_RESERVED
#undef ZARNIK_JNI_FUNCTION
}

} // namespace jnihost::detail
