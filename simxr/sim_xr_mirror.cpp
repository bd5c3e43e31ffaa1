// The runtime's mirror: in a process that has not driven the runtime, each session
// shows what its frames submit, each view's image rectangle of its swapchain's last
// released image, in a window of its own. The images are the ones already read back
// at their release, so the mirror makes no GL call of its own.
#include "simxr/sim_xr.h"

namespace simxr {

namespace {

const wchar_t mirrorTitle[] = L"ZarnikVR simulated OpenXR headset";

} // namespace

void closeMirror(Session& session)
{
    simmirror::closeMirror(session.mirror);
    session.mirror = nullptr;
}

void takeControl()
{
    state().controlled = true;
    for (auto& [handle, session] : state().sessions)
        closeMirror(session);
}

void mirrorFrame(Session& session, const SimXrFrame& frame)
{
    if (state().controlled)
        return;
    if (frame.layerCount == 0)
        return;
    if (!session.mirrorDecided) {
        session.mirrorDecided = true;
        if (simmirror::mirrorWanted())
            session.mirror = simmirror::openMirror(mirrorTitle);
    }
    if (!simmirror::mirrorDue(session.mirror))
        return;
    simmirror::EyeRegion* regions = simmirror::regionsToFill(session.mirror);
    for (int view = 0; view < 2; ++view) {
        const SimXrFrameView& v = frame.views[view];
        simmirror::EyeImage image;
        auto chain = state().swapchains.find(v.swapchain);
        if (chain != state().swapchains.end()) {
            const Swapchain& c = chain->second;
            if (c.releasedTexels.size() == size_t(c.width) * c.height * 4) {
                image.rgba = c.releasedTexels.data();
                image.width = int(c.width);
                image.height = int(c.height);
            }
            // OpenGL's image rectangle counts its rows from the bottom edge.
            image.x = v.imageRect.offset.x;
            image.top = int(c.height) - (v.imageRect.offset.y + v.imageRect.extent.height);
            image.w = v.imageRect.extent.width;
            image.h = v.imageRect.extent.height;
            image.bottomUp = true;
        }
        simmirror::copyRegion(image, regions[view]);
    }
    simmirror::showRegions(session.mirror);
}

} // namespace simxr
