// The simulated headset's mirror: in a process that has not driven the simulation,
// each session shows the images its frames commit, each eye's viewport of its
// chain's last committed buffer, in a window of its own. Only the viewport is read
// back where the context can (OpenGL 4.5), and only when the mirror is due.
#include "simhmd/sim_runtime.h"

#include <GL/gl.h>

#include <stdio.h>
#include <string.h>

#ifndef GL_PIXEL_PACK_BUFFER_BINDING
#define GL_PIXEL_PACK_BUFFER_BINDING 0x88ED
#endif

namespace simhmd {

namespace {

const wchar_t mirrorTitle[] = L"ZarnikVR simulated headset";

using GetTextureSubImage = void(APIENTRY*)(GLuint texture, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                                           GLsizei height, GLsizei depth, GLenum format, GLenum type,
                                           GLsizei bufferSize, void* pixels);

// Function pointers belong to the context they were looked up in.
GetTextureSubImage subImageReader(Session& session)
{
    const HGLRC context = wglGetCurrentContext();
    if (session.mirrorContext != context) {
        session.mirrorContext = context;
        session.mirrorReader = nullptr;
        int major = 0, minor = 0;
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        const bool has =
            (version && sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 4 || (major == 4 && minor >= 5))) ||
            (extensions && strstr(extensions, "GL_ARB_get_texture_sub_image"));
        if (has) {
            PROC found = wglGetProcAddress("glGetTextureSubImage");
            // Some drivers answer small integers instead of null.
            if (reinterpret_cast<INT_PTR>(found) > 3)
                session.mirrorReader = reinterpret_cast<void*>(found);
        }
    }
    return reinterpret_cast<GetTextureSubImage>(session.mirrorReader);
}

// Packing as tightly as the region's rows are, for the read; the caller's afterwards.
class TightPacking {
public:
    TightPacking()
    {
        for (int i = 0; i < 4; ++i) {
            glGetIntegerv(names[i], &saved_[i]);
            glPixelStorei(names[i], i == 0 ? 4 : 0);
        }
    }
    ~TightPacking()
    {
        for (int i = 0; i < 4; ++i)
            glPixelStorei(names[i], saved_[i]);
    }
    TightPacking(const TightPacking&) = delete;
    TightPacking& operator=(const TightPacking&) = delete;

private:
    static constexpr GLenum names[4] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS};
    GLint saved_[4] = {};
};

// One eye's viewport of a committed buffer into `region`, in the chain's own context
// only, current on the caller's thread: GL names mean nothing in another.
void readViewport(Session& session, const SwapChain& chain, int index, const ovrRecti& viewport, bool bottomUp,
                  simmirror::EyeRegion& region)
{
    region.width = region.height = 0;
    region.rgba.clear();
    if (!chain.alive || index < 0 || index >= chain.length || wglGetCurrentContext() != chain.context)
        return;
    // With a pack buffer bound, the read-back would write into the caller's buffer.
    GLint packBuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    if (packBuffer != 0)
        return;
    const int width = chain.desc.Width, height = chain.desc.Height;
    TightPacking packing;
    if (const GetTextureSubImage readSubImage = subImageReader(session)) {
        const int left = viewport.Pos.x < 0 ? 0 : viewport.Pos.x;
        const int right = viewport.Pos.x + viewport.Size.w > width ? width : viewport.Pos.x + viewport.Size.w;
        const int top = viewport.Pos.y < 0 ? 0 : viewport.Pos.y;
        const int bottom = viewport.Pos.y + viewport.Size.h > height ? height : viewport.Pos.y + viewport.Size.h;
        if (right <= left || bottom <= top)
            return;
        region.width = right - left, region.height = bottom - top;
        region.bottomUp = bottomUp;
        region.rgba.resize(size_t(region.width) * region.height * 4);
        // With the origin at the bottom, the viewport's top row is the texture's highest.
        const int firstRow = bottomUp ? height - bottom : top;
        readSubImage(chain.textures[index], 0, left, firstRow, 0, region.width, region.height, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, GLsizei(region.rgba.size()), region.rgba.data());
        return;
    }
    session.mirrorTexels.resize(size_t(width) * height * 4);
    readTexture(chain.textures[index], session.mirrorTexels.data());
    simmirror::EyeImage image;
    image.rgba = session.mirrorTexels.data();
    image.width = width, image.height = height;
    image.x = viewport.Pos.x, image.top = viewport.Pos.y, image.w = viewport.Size.w, image.h = viewport.Size.h;
    image.bottomUp = bottomUp;
    simmirror::copyRegion(image, region);
}

} // namespace

void closeMirror(Session& session)
{
    simmirror::closeMirror(session.mirror);
    session.mirror = nullptr;
}

void takeControl()
{
    State& s = state();
    s.controlled = true;
    for (Session& session : s.runtime.sessions)
        closeMirror(session);
}

void mirrorFrame(Session& session, const SimHmdFrame& frame)
{
    if (state().controlled)
        return;
    if (!session.mirrorDecided) {
        session.mirrorDecided = true;
        if (simmirror::mirrorWanted())
            session.mirror = simmirror::openMirror(mirrorTitle);
    }
    if (!simmirror::mirrorDue(session.mirror))
        return;
    const unsigned int count = frame.layerCount < SIMHMD_MAX_LAYERS ? frame.layerCount : SIMHMD_MAX_LAYERS;
    for (unsigned int i = 0; i < count; ++i) {
        const ovrLayerEyeFov& layer = frame.layers[i];
        if (layer.Header.Type != ovrLayerType_EyeFov)
            continue;
        simmirror::EyeRegion* regions = simmirror::regionsToFill(session.mirror);
        const bool bottomUp = (layer.Header.Flags & ovrLayerFlag_TextureOriginAtBottomLeft) != 0;
        for (int eye = 0; eye < ovrEye_Count; ++eye) {
            // A null right-eye chain means the left eye's texture serves both.
            const int source = eye == ovrEye_Right && !layer.ColorTexture[eye] ? ovrEye_Left : eye;
            if (const SwapChain* chain = findSwapChain(layer.ColorTexture[source]))
                readViewport(session, *chain, frame.committedIndex[i][source], layer.Viewport[eye], bottomUp,
                             regions[eye]);
            else
                regions[eye] = simmirror::EyeRegion();
        }
        simmirror::showRegions(session.mirror);
        return;
    }
}

} // namespace simhmd
