// One library session for a whole test program, as a host has it: the simulated
// headset reset, the JNI host with the natives, two eye windows published in
// leftHWND and rightHWND, vrInit(100), and vrDestroy at the end. A program makes
// one with the natives it wants (the product library loaded, or linked in) and
// registers it as its global environment; its tests reach it through `current`,
// or through InEyeWindowSession.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "jnihost/java_host.h"
#include "tests/support/eye_windows.h"
#include "tests/support/sim_view.h"

struct EyeWindowPlace {
    int x, y, w, h;
};

class EyeWindowSession : public ::testing::Environment {
public:
    using Step = std::function<void(jnihost::JavaHost&)>;

    // loadNatives gives the host its natives; beforeVrInit runs after the reset,
    // with the windows published; startSession defaults to vrInit(100).
    EyeWindowSession(Step loadNatives, EyeWindowPlace leftPlace, EyeWindowPlace rightPlace, Step beforeVrInit = {},
                     Step startSession = {})
        : loadNatives_(std::move(loadNatives)), leftPlace_(leftPlace), rightPlace_(rightPlace),
          beforeVrInit_(std::move(beforeVrInit)), startSession_(std::move(startSession))
    {
        current = this;
    }

    void SetUp() override
    {
        simhmd_Reset();
        host = new jnihost::JavaHost;
        loadNatives_(*host);
        left = new EyeWindow(leftPlace_.x, leftPlace_.y, leftPlace_.w, leftPlace_.h, leftEyePattern);
        right = new EyeWindow(rightPlace_.x, rightPlace_.y, rightPlace_.w, rightPlace_.h, rightEyePattern);
        host->setStaticInt("leftHWND", left->hostHandle());
        host->setStaticInt("rightHWND", right->hostHandle());
        if (beforeVrInit_)
            beforeVrInit_(*host);
        if (startSession_)
            startSession_(*host);
        else
            host->vrInit(100);
        for (const SimHmdCall& call : simCalls())
            if (call.id == SIMHMD_ovr_CreateTextureSwapChainGL)
                (leftChain ? rightChain : leftChain) = call.chain;
    }

    void TearDown() override
    {
        host->vrDestroy();
        delete left;
        delete right;
        delete host;
    }

    static inline EyeWindowSession* current = nullptr;
    jnihost::JavaHost* host = nullptr;
    EyeWindow* left = nullptr;
    EyeWindow* right = nullptr;
    ovrTextureSwapChain leftChain = nullptr;
    ovrTextureSwapChain rightChain = nullptr;

private:
    Step loadNatives_;
    EyeWindowPlace leftPlace_, rightPlace_;
    Step beforeVrInit_, startSession_;
};

// What a test fixture of such a program reaches: the session's host, windows and
// chains, and the host's frame.
class InEyeWindowSession {
protected:
    // The host's frame: eye transforms, its own drawing, then the submission.
    SimHmdFrame frame()
    {
        host->getEyeTransforms();
        left->paint();
        right->paint();
        host->submitFrame();
        return lastSimFrame();
    }

    jnihost::JavaHost* const host = EyeWindowSession::current->host;
    EyeWindow* const left = EyeWindowSession::current->left;
    EyeWindow* const right = EyeWindowSession::current->right;
    const ovrTextureSwapChain leftChain = EyeWindowSession::current->leftChain;
    const ovrTextureSwapChain rightChain = EyeWindowSession::current->rightChain;
};
