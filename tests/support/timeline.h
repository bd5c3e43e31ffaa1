// One ordered record of what a native did, merged from every place that sees a
// part of it: the JNI host's call log, the simulated runtime's call log, the life
// of the "Tarnwick" window (through thread hooks), and the GL spies.
//
//   Timeline timeline(host);
//   host.vrInit(100);
//   EXPECT_EQ(timeline.events(), (std::vector<std::string>{"jni FindClass NET/zarnik/scape/Transform", ...}));
//
// Entries: "jni <function> <detail>" (ExceptionCheck left out), "sim <entry>" (with
// " eye=N" for ovr_GetFovTextureSize, " WxH" for ovr_CreateTextureSwapChainGL,
// " origin=N" for ovr_SetTrackingOriginType; the swap chains' buffer queries left
// out), "window Tarnwick created|client WxH|destroyed", "gl <call>".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "jnihost/java_host.h"

class Timeline {
public:
    explicit Timeline(jnihost::JavaHost& host);
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    std::vector<std::string> events() const;

    // Filled by the hooks: the module handle under which the "Tarnwick" window was
    // last created, and each event as it happens.
    HINSTANCE windowInstance = nullptr;
    void note(const std::string& event);

private:
    struct Noted {
        size_t jniCallsBefore;
        std::string event;
    };
    jnihost::JavaHost& host_;
    std::vector<Noted> noted_;
    HHOOK cbtHook_ = nullptr;
    HHOOK callHook_ = nullptr;
};
