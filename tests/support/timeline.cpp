/*
 * Merges window events, simulator calls, GL calls and the host's JNI calls into one ordered list.
 * The first three are noted as they happen, each stamped with the length of the JNI log at that
 * moment, and events() weaves the JNI calls in by those stamps. Window hook procedures get no user
 * pointer and reach the timeline through a global, so one Timeline can be active at a time.
 */
#include "tests/support/timeline.h"

#include "tests/support/gl_spies.h"
#include "simhmd/simhmd_control.h"

namespace {

Timeline* active = nullptr;

bool isTarnwickWindow(HWND window)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return lstrcmpW(name, L"Tarnwick") == 0;
}

LRESULT CALLBACK cbtProcedure(int code, WPARAM wParam, LPARAM lParam)
{
    HWND window = reinterpret_cast<HWND>(wParam);
    if (active && code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        // The class may be given as an atom packed into the pointer, which must not be read as a
        // string.
        if (!IS_INTRESOURCE(create->lpszClass) && lstrcmpW(create->lpszClass, L"Tarnwick") == 0) {
            active->windowInstance = create->hInstance;
            active->note("window Tarnwick created");
        }
    } else if (active && code == HCBT_DESTROYWND && isTarnwickWindow(window)) {
        active->note("window Tarnwick destroyed");
    }
    // A nonzero result from a CBT hook would stop the window from being created or destroyed, so
    // the next hook's answer is passed on.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK callProcedure(int code, WPARAM wParam, LPARAM lParam)
{
    // WM_SIZE packs the client width in the low word and the height in the high word: 0x01900320
    // is noted as 800x400.
    const CWPSTRUCT* message = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (active && code == HC_ACTION && message->message == WM_SIZE && isTarnwickWindow(message->hwnd))
        active->note("window Tarnwick client " + std::to_string(LOWORD(message->lParam)) + "x" +
                     std::to_string(HIWORD(message->lParam)));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void SIMHMD_CALL observeSim(void* user, const SimHmdCall* call)
{
    const std::string name = call->name;
    if (name == "ovr_GetTextureSwapChainLength" || name == "ovr_GetTextureSwapChainBufferGL")
        return;
    std::string event = "sim " + name;
    if (call->id == SIMHMD_ovr_GetFovTextureSize)
        event += " eye=" + std::to_string(call->eye);
    else if (call->id == SIMHMD_ovr_CreateTextureSwapChainGL)
        event += " " + std::to_string(call->desc.Width) + "x" + std::to_string(call->desc.Height);
    else if (call->id == SIMHMD_ovr_SetTrackingOriginType)
        event += " origin=" + std::to_string(call->originType);
    static_cast<Timeline*>(user)->note(event);
}

} // namespace

Timeline::Timeline(jnihost::JavaHost& host) : host_(host)
{
    active = this;
    simhmd_SetCallObserver(&observeSim, this);
    setGlSpyListener([this](const std::string& call) {
        if (call.rfind("glDeleteFramebuffers", 0) != 0)
            note("gl " + call);
    });
    // Both hooks cover the constructing thread alone; windows of other threads leave no events.
    cbtHook_ = SetWindowsHookExW(WH_CBT, cbtProcedure, nullptr, GetCurrentThreadId());
    callHook_ = SetWindowsHookExW(WH_CALLWNDPROC, callProcedure, nullptr, GetCurrentThreadId());
}

Timeline::~Timeline()
{
    // The sources are detached before the object goes, since the listener and the observer hold
    // its address.
    UnhookWindowsHookEx(callHook_);
    UnhookWindowsHookEx(cbtHook_);
    setGlSpyListener(nullptr);
    simhmd_SetCallObserver(nullptr, nullptr);
    active = nullptr;
}

// A note made after 5 JNI calls is stamped 5 and later placed behind calls 0 to 4.
void Timeline::note(const std::string& event) { noted_.push_back({host_.jniCalls().size(), event}); }

std::vector<std::string> Timeline::events() const
{
    const std::vector<jnihost::JniCall>& jni = host_.jniCalls();
    std::vector<std::string> merged;
    size_t next = 0;
    // The position is kept between calls, so a JNI call is listed once at most, and the second
    // bound holds if the log is shorter than a stamp.
    auto jniUpTo = [&](size_t end) {
        for (; next < end && next < jni.size(); ++next) {
            // Left out of the list but still stepped over, because the stamps count these calls
            // too.
            if (jni[next].function == "ExceptionCheck")
                continue;
            std::string event = "jni " + jni[next].function;
            if (!jni[next].detail.empty())
                event += " " + jni[next].detail;
            merged.push_back(event);
        }
    };
    for (const Noted& noted : noted_) {
        jniUpTo(noted.jniCallsBefore);
        merged.push_back(noted.event);
    }
    jniUpTo(jni.size());
    return merged;
}
