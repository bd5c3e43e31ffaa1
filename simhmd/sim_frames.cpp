// Frame entries of the simulated runtime: wait, begin and end checked against each
// session's frame indexes, every end recorded with a copy of its layers.
#include "simhmd/sim_runtime.h"

#include <stdlib.h>
#include <string.h>

namespace simhmd {

namespace {

// Wall mode paces frames like a display would: a wait returns no earlier than the
// vsync after the previous wait returned.
void paceToVsync(Session& session)
{
    // Under the manual clock a wait returns at once, as time there does not pass by itself and
    // sleeping would gain nothing.
    if (state().clock.mode != SIMHMD_CLOCK_WALL)
        return;
    const double now = clockNow();
    // The cast drops the fraction of a millisecond, so 1 is added to keep the sleep from ending
    // early: 4.6 ms left gives Sleep(5).
    if (now < session.nextWaitAllowed)
        Sleep(static_cast<DWORD>((session.nextWaitAllowed - now) * 1000.0) + 1);
    const float rate = state().settings.profile.refreshRate;
    // A profile with a rate of zero or less is paced at 90 Hz, which also keeps the division below
    // from dividing by zero.
    const double r = rate > 0.0f ? rate : 90.0;
    // The clock is read again because the sleep moved it. The next vsync is the next whole
    // multiple of 1/r: at 90 Hz and 1.005 s, 90.45 is cut to 90, plus 1 is 91, and 91/90 gives
    // about 1.0111 s.
    session.nextWaitAllowed = (static_cast<long long>(clockNow() * r) + 1) / r;
}

// Copies the layers and checks their chains; returns whether each chain named is a
// live chain of the session.
bool copyLayers(const Session& session, ovrLayerHeader const* const* layers, unsigned int count, SimHmdFrame& frame)
{
    bool chainsValid = true;
    // The caller zeroed the frame, but 0 is a real texture index, so -1 marks the slots where no
    // committed texture is known.
    for (int i = 0; i < SIMHMD_MAX_LAYERS; ++i)
        frame.committedIndex[i][0] = frame.committedIndex[i][1] = -1;
    if (count > 0 && !layers) {
        // A count without a list is noted as an anomaly, yet the answer is true: no chain was
        // named, so ovr_EndFrame does not fail for it.
        frame.anomalies |= SIMHMD_FRAME_BAD_LAYER;
        return true;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const ovrLayerHeader* header = layers[i];
        if (!header || header->Type != ovrLayerType_EyeFov) {
            // Another layer type has another layout, so no more than the common header may be read
            // from it.
            if (header && i < SIMHMD_MAX_LAYERS)
                frame.layers[i].Header = *header;
            continue;
        }
        const ovrLayerEyeFov& layer = *reinterpret_cast<const ovrLayerEyeFov*>(header);
        // Layers beyond the record's room are not copied, but their chains are checked all the
        // same.
        if (i < SIMHMD_MAX_LAYERS)
            frame.layers[i] = layer;
        for (int eye = 0; eye < ovrEye_Count; ++eye) {
            // A null right-eye chain means the left eye's texture serves both.
            if (!layer.ColorTexture[eye] && eye == ovrEye_Right)
                continue;
            const SwapChain* chain = findSwapChain(layer.ColorTexture[eye]);
            // A null left-eye chain is not excused and goes through this lookup too. The loop
            // carries on after a bad chain, so the remaining layers are still recorded.
            if (!chain || !chain->alive || chain->session != session.handle) {
                frame.anomalies |= SIMHMD_FRAME_BAD_LAYER;
                chainsValid = false;
                continue;
            }
            // A chain with nothing committed is an anomaly but still valid, so the frame ends
            // without an error for it.
            if (chain->lastCommittedIndex < 0)
                frame.anomalies |= SIMHMD_FRAME_UNCOMMITTED_CHAIN;
            if (i < SIMHMD_MAX_LAYERS)
                frame.committedIndex[i][eye] = chain->lastCommittedIndex;
        }
    }
    return chainsValid;
}

} // namespace

} // namespace simhmd

using namespace simhmd;

extern "C" {

ovrResult OVR_CALL ovr_WaitToBeginFrame(ovrSession session, long long frameIndex)
{
    // For programs that never drive the simulation (the check program): a runtime
    // that stops answering in the wait of this frame and every later one.
    static const char* const hangAt = getenv("SIMHMD_HANG_AT_FRAME");
    // Tested before RuntimeCall is made, so the hanging wait holds no call object. atoll reads
    // text that is not a number as 0, which hangs from frame 0.
    if (hangAt && frameIndex >= atoll(hangAt)) {
        for (;;)
            Sleep(INFINITE);
    }
    RuntimeCall call(SIMHMD_ovr_WaitToBeginFrame, session);
    call.record.frameIndex = frameIndex;
    ovrResult error;
    Session* s = findSession(session, &error);
    if (!s)
        return call.result(error);
    unsigned int anomalies = 0;
    // Waiting for the same index again counts too. The newest index is stored even when out of
    // order, so after 5, 3, 4 just the 3 is flagged.
    if (s->hasWaited && frameIndex <= s->lastWaited)
        anomalies |= SIMHMD_FRAME_WAIT_OUT_OF_ORDER;
    s->hasWaited = true;
    s->lastWaited = frameIndex;
    // Kept for ovr_BeginFrame, which passes them on to the frame if it begins this index.
    s->waitAnomalies = anomalies;
    call.record.anomalies = anomalies;
    paceToVsync(*s);
    // A forced result is applied after the bookkeeping, so a wait that reports failure still
    // counts as waited.
    const ovrResult forced = state().settings.waitToBeginFrameResult;
    return call.result(forced != 0 ? forced : ovrSuccess);
}

ovrResult OVR_CALL ovr_BeginFrame(ovrSession session, long long frameIndex)
{
    RuntimeCall call(SIMHMD_ovr_BeginFrame, session);
    call.record.frameIndex = frameIndex;
    ovrResult error;
    Session* s = findSession(session, &error);
    if (!s)
        return call.result(error);
    unsigned int anomalies = 0;
    // With frame 7 open, beginning 7 again is "twice", while beginning 8 is "while open".
    const bool twice = s->frameOpen && s->openFrame == frameIndex;
    if (twice)
        anomalies |= SIMHMD_FRAME_BEGUN_TWICE;
    else if (s->frameOpen)
        anomalies |= SIMHMD_FRAME_BEGIN_WHILE_OPEN;
    // A repeated begin necessarily equals lastBegun, so it is left out here to avoid a second flag
    // for the same mistake.
    if (!twice && s->hasBegun && frameIndex <= s->lastBegun)
        anomalies |= SIMHMD_FRAME_BEGIN_OUT_OF_ORDER;
    // The latest wait is the one that counts: after waits for 7 and 8, beginning 7 is flagged as
    // not waited.
    const bool waited = s->hasWaited && s->lastWaited == frameIndex;
    if (!waited)
        anomalies |= SIMHMD_FRAME_BEGIN_NOT_WAITED;
    // Gathers what ovr_EndFrame will put on the frame's record. A repeated begin keeps the earlier
    // flags, a new frame drops them; the call's own record gets just the flags found here.
    s->openAnomalies = (twice ? s->openAnomalies : 0) | (waited ? s->waitAnomalies : 0) | anomalies;
    s->frameOpen = true;
    s->openFrame = frameIndex;
    s->hasBegun = true;
    s->lastBegun = frameIndex;
    call.record.anomalies = anomalies;
    return call.result(ovrSuccess);
}

ovrResult OVR_CALL ovr_EndFrame(ovrSession session, long long frameIndex, const ovrViewScaleDesc* viewScaleDesc,
                                ovrLayerHeader const* const* layerPtrList, unsigned int layerCount)
{
    RuntimeCall call(SIMHMD_ovr_EndFrame, session);
    call.record.frameIndex = frameIndex;
    call.record.layerCount = layerCount;
    call.record.hasViewScaleDesc = viewScaleDesc != nullptr;

    State& st = state();
    SimHmdFrame frame;
    // Clears padding and unused layer slots as well, so that no stack leftovers reach the recorded
    // frame.
    memset(&frame, 0, sizeof frame);
    frame.sequence = st.nextSequence; // the sequence number this call's record will take
    frame.session = session;
    frame.frameIndex = frameIndex;
    frame.time = call.record.time;
    frame.layerCount = layerCount;
    if (viewScaleDesc) {
        frame.hasViewScaleDesc = 1;
        frame.viewScaleDesc = *viewScaleDesc;
    }

    ovrResult error;
    Session* s = findSession(session, &error);
    // With no such session the frame is still recorded below, carrying this error.
    ovrResult result = error;
    if (s) {
        const bool begun = s->frameOpen && s->openFrame == frameIndex;
        if (begun)
            frame.anomalies |= s->openAnomalies;
        else
            frame.anomalies |= SIMHMD_FRAME_END_NOT_BEGUN;
        if (s->hasEnded && frameIndex <= s->lastEnded)
            frame.anomalies |= SIMHMD_FRAME_END_OUT_OF_ORDER;
        const bool chainsValid = copyLayers(*s, layerPtrList, layerCount, frame);
        // Closes whatever frame was open, even under another index: begin 7, end 8 flags 8 as not
        // begun and leaves 7 closed. This happens with bad chains too, so one failed end does not
        // taint the next begin.
        s->frameOpen = false;
        s->hasEnded = true;
        s->lastEnded = frameIndex;
        ++s->frameCount;
        if (chainsValid)
            mirrorFrame(*s, frame);
        if (!chainsValid) {
            result = ovrError_TextureSwapChainInvalid;
            setLastError(result, "A layer names an invalid texture swap chain.");
        } else {
            // Both are success codes; the second tells the program that its frame was not shown.
            result = st.settings.status.IsVisible ? ovrSuccess : ovrSuccess_NotVisible;
        }
    }
    if (st.settings.endFrameResult != 0)
        result = st.settings.endFrameResult;
    frame.result = result;
    call.record.anomalies = frame.anomalies;
    recordFrame(frame);
    // Stepped last, so the recorded frame keeps the time before the step: with a step of 0.01, an
    // end at 2.0 leaves the clock at 2.01. Failed ends step it as well.
    if (st.clock.mode == SIMHMD_CLOCK_MANUAL)
        st.clock.manualTime += st.settings.timeStepPerEndFrame;
    return call.result(result);
}

} // extern "C"
