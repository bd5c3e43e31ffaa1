// Texture swap chains of the simulated runtime: real GL textures in the caller's
// current context, a current index that moves on at each commit, and the read-back
// of a buffer for tests.
#include "simhmd/sim_runtime.h"

#include <GL/gl.h>

#include <string.h>

#ifndef GL_SRGB8_ALPHA8
// The Windows gl.h stops at OpenGL 1.1, which knows neither this constant nor, as a rule, the
// sized format below.
#define GL_SRGB8_ALPHA8 0x8C43
#endif
#ifndef GL_RGBA8
#define GL_RGBA8 0x8058
#endif

namespace simhmd {

namespace {

const int maxTextureExtent = 16384;

// Only the colour encoding is told apart here. RGBA and BGRA chains get the same GL storage, since
// GL hides the byte order from the caller.
bool srgbFormat(ovrTextureFormat format)
{
    return format == OVR_FORMAT_R8G8B8A8_UNORM_SRGB || format == OVR_FORMAT_B8G8R8A8_UNORM_SRGB;
}

// Returns the reason for a refusal, or null if the description will do. `*error` is set in
// advance, so it means something only together with a reason.
const char* checkDesc(const ovrTextureSwapChainDesc& desc, ovrResult* error)
{
    *error = ovrError_InvalidParameter;
    if (desc.Type != ovrTexture_2D)
        return "Only 2D swap chains are supported.";
    if (desc.Format != OVR_FORMAT_R8G8B8A8_UNORM && desc.Format != OVR_FORMAT_R8G8B8A8_UNORM_SRGB &&
        desc.Format != OVR_FORMAT_B8G8R8A8_UNORM && desc.Format != OVR_FORMAT_B8G8R8A8_UNORM_SRGB)
        return "Unsupported swap chain format.";
    if (desc.ArraySize != 1)
        return "Array size must be 1.";
    if (desc.Width < 1 || desc.Height < 1 || desc.Width > maxTextureExtent || desc.Height > maxTextureExtent)
        return "Swap chain size out of range.";
    // 15 levels are the full set for the largest side allowed: 16384 is 2 to the 14th, and halving
    // it down to 1 gives 14 further levels.
    if (desc.MipLevels < 1 || desc.MipLevels > 15)
        return "Mip level count out of range.";
    // The one refusal with a code of its own: the description is well formed, but the simulation
    // does not offer it.
    if (desc.SampleCount != 1) {
        *error = simhmdError_Unsupported;
        return "Multisampled swap chains are not supported.";
    }
    return nullptr;
}

// Makes `length` textures of the chain's size in the current context, keeping the
// caller's GL_TEXTURE_2D binding.
GLenum makeTextures(SwapChain& chain)
{
    // Errors left over from the caller's own GL calls would be taken for a failure of the calls
    // below, so they are read off first, and are lost to the caller. This needs a current context,
    // which the caller of this function has checked; without one the loop might not end.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(chain.length, chain.textures);
    // The sRGB format makes GL convert to linear when the texture is sampled; the other stores
    // values as they are.
    const GLint internalFormat = srgbFormat(chain.desc.Format) ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    for (int i = 0; i < chain.length; ++i) {
        glBindTexture(GL_TEXTURE_2D, chain.textures[i]);
        int w = chain.desc.Width, h = chain.desc.Height;
        for (int level = 0; level < chain.desc.MipLevels; ++level) {
            // Null data only reserves the storage, so a buffer's contents are undefined until the
            // program draws into it.
            glTexImage2D(GL_TEXTURE_2D, level, internalFormat, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // Each side halves, rounding down, and stops at 1: a 5 by 3 texture goes to 2 by 1 and
            // then 1 by 1. Without the stop, a narrow texture would reach size 0 before its last
            // level.
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    const GLenum error = glGetError();
    // One error covers the whole set: all names are deleted, so a failed chain leaves no textures
    // behind.
    if (error != GL_NO_ERROR)
        glDeleteTextures(chain.length, chain.textures);
    return error;
}

// The live chain of a live session, or null with `*error` set.
SwapChain* chainOf(ovrSession session, ovrTextureSwapChain handle, ovrResult* error)
{
    // The session is checked first, so its error wins over a bad chain handle; findSession has
    // then already recorded it.
    if (!findSession(session, error))
        return nullptr;
    SwapChain* chain = findSwapChain(handle);
    // A chain of another session is refused like an unknown one, even though the handle exists.
    if (!chain || !chain->alive || chain->session != session) {
        *error = handle ? ovrError_TextureSwapChainInvalid : ovrError_InvalidParameter;
        setLastError(*error, handle ? "Invalid texture swap chain." : "No texture swap chain.");
        return nullptr;
    }
    return chain;
}

} // namespace

} // namespace simhmd

using namespace simhmd;

extern "C" {

// Nothing is stored until the textures exist, so a refused creation leaves no chain in the list
// and takes no handle serial. The order of the checks decides which error a call with several
// faults reports.
ovrResult OVR_CALL ovr_CreateTextureSwapChainGL(ovrSession session, const ovrTextureSwapChainDesc* desc,
                                                ovrTextureSwapChain* outTextureSwapChain)
{
    RuntimeCall call(SIMHMD_ovr_CreateTextureSwapChainGL, session);
    if (desc)
        call.record.desc = *desc;
    Settings& settings = state().settings;
    // The countdown counts every creation attempt, whatever becomes of it.
    const bool failRequested = settings.failSwapChainCountdown > 0 && --settings.failSwapChainCountdown == 0;
    ovrResult error;
    if (!findSession(session, &error))
        return call.result(error);
    if (!desc || !outTextureSwapChain) {
        setLastError(ovrError_InvalidParameter, "No swap chain description or no place for the chain.");
        return call.result(ovrError_InvalidParameter);
    }
    // With a countdown of 2, the first attempt takes it to 1 and goes on, and the second takes it
    // to 0 and fails here; at 0 it stays off. If that second attempt has a bad session or null
    // arguments, it reports that error instead and the request is spent.
    if (failRequested) {
        setLastError(settings.failSwapChainResult, "Simulated swap chain creation failure.");
        return call.result(settings.failSwapChainResult);
    }
    if (const char* problem = checkDesc(*desc, &error)) {
        setLastError(error, problem);
        return call.result(error);
    }
    const HGLRC context = wglGetCurrentContext();
    if (!context) {
        setLastError(simhmdError_InvalidOperation, "No OpenGL context is current.");
        return call.result(simhmdError_InvalidOperation);
    }
    SwapChain chain;
    chain.session = session;
    chain.desc = *desc;
    // Fixed for the chain's life; a later change of the profile affects new chains only.
    chain.length = settings.profile.swapChainLength;
    // Remembered because texture names mean something only in this context: releaseSwapChain
    // deletes them, and the mirror reads them, only while it is current.
    chain.context = context;
    if (const GLenum glError = makeTextures(chain)) {
        error = glError == GL_OUT_OF_MEMORY ? ovrError_MemoryAllocationFailure : ovrError_InvalidParameter;
        setLastError(error, "The swap chain textures could not be made.");
        return call.result(error);
    }
    State& s = state();
    chain.handle =
        reinterpret_cast<ovrTextureSwapChain>(static_cast<uintptr_t>(0x20000000u + 0x10u * s.nextHandleSerial++));
    // Stores a copy and may move the vector, so SwapChain pointers from findSwapChain do not
    // outlast a creation.
    s.runtime.swapChains.push_back(chain);
    *outTextureSwapChain = chain.handle;
    call.record.chain = chain.handle;
    return call.result(ovrSuccess);
}

ovrResult OVR_CALL ovr_GetTextureSwapChainLength(ovrSession session, ovrTextureSwapChain chain, int* outLength)
{
    RuntimeCall call(SIMHMD_ovr_GetTextureSwapChainLength, session);
    call.record.chain = chain;
    ovrResult error;
    const SwapChain* c = chainOf(session, chain, &error);
    if (!c)
        return call.result(error);
    if (!outLength)
        return call.result(ovrError_InvalidParameter);
    // A non-zero setting changes only the answer given here. If 5 is reported for a chain of 3,
    // buffers 3 and 4 are still refused and the current index still wraps after 2.
    const int reported = state().settings.reportedSwapChainLength;
    *outLength = call.record.outInt = reported ? reported : c->length;
    return call.result(ovrSuccess);
}

// Asking does not move the index; the same buffer is given until the next commit.
ovrResult OVR_CALL ovr_GetTextureSwapChainCurrentIndex(ovrSession session, ovrTextureSwapChain chain, int* outIndex)
{
    RuntimeCall call(SIMHMD_ovr_GetTextureSwapChainCurrentIndex, session);
    call.record.chain = chain;
    ovrResult error;
    const SwapChain* c = chainOf(session, chain, &error);
    if (!c)
        return call.result(error);
    if (!outIndex)
        return call.result(ovrError_InvalidParameter);
    *outIndex = call.record.outInt = c->currentIndex;
    return call.result(ovrSuccess);
}

ovrResult OVR_CALL ovr_GetTextureSwapChainBufferGL(ovrSession session, ovrTextureSwapChain chain, int index,
                                                   unsigned int* outTexId)
{
    RuntimeCall call(SIMHMD_ovr_GetTextureSwapChainBufferGL, session);
    call.record.chain = chain;
    call.record.bufferIndex = index;
    ovrResult error;
    const SwapChain* c = chainOf(session, chain, &error);
    if (!c)
        return call.result(error);
    // Checked against the real length, not the reported one, because the index goes straight into
    // the array of names.
    if (!outTexId || index < 0 || index >= c->length) {
        setLastError(ovrError_InvalidParameter, "Buffer index out of range.");
        return call.result(ovrError_InvalidParameter);
    }
    *outTexId = c->textures[index];
    call.record.outInt = static_cast<int>(c->textures[index]);
    return call.result(ovrSuccess);
}

ovrResult OVR_CALL ovr_CommitTextureSwapChain(ovrSession session, ovrTextureSwapChain chain)
{
    RuntimeCall call(SIMHMD_ovr_CommitTextureSwapChain, session);
    call.record.chain = chain;
    ovrResult error;
    SwapChain* c = chainOf(session, chain, &error);
    if (!c)
        return call.result(error);
    // The buffer just drawn is noted before the index moves on. In a chain of 3 the current index
    // runs 0, 1, 2, 0: after the third commit the last committed is 2 and the current one 0.
    c->lastCommittedIndex = c->currentIndex;
    c->currentIndex = (c->currentIndex + 1) % c->length;
    ++c->commitCount;
    // The log gets the index that was committed, not the new current one.
    call.record.outInt = c->lastCommittedIndex;
    return call.result(ovrSuccess);
}

// Leaves the dead record in place, so simhmd_GetSwapChainInfo can still describe the chain.
// Destroying it again records an invalid chain error and does nothing else.
void OVR_CALL ovr_DestroyTextureSwapChain(ovrSession session, ovrTextureSwapChain chain)
{
    RuntimeCall call(SIMHMD_ovr_DestroyTextureSwapChain, session);
    call.record.chain = chain;
    ovrResult error;
    if (SwapChain* c = chainOf(session, chain, &error))
        releaseSwapChain(*c);
}

// Returns 1 for a destroyed chain too, with `alive` at 0; only a handle not in the list gives 0,
// with the record cleared. `info` must not be null.
int SIMHMD_CALL simhmd_GetSwapChainInfo(ovrTextureSwapChain chain, SimHmdSwapChainInfo* info)
{
    ControlCall control;
    memset(info, 0, sizeof *info);
    const SwapChain* c = findSwapChain(chain);
    if (!c)
        return 0;
    info->session = c->session;
    info->alive = c->alive;
    info->desc = c->desc;
    info->length = c->length;
    // Copies the whole array, whatever the chain's length; entries past the length are 0.
    memcpy(info->textures, c->textures, sizeof info->textures);
    info->currentIndex = c->currentIndex;
    info->lastCommittedIndex = c->lastCommittedIndex;
    info->commitCount = c->commitCount;
    return 1;
}

// Copies one buffer's top mip level as RGBA bytes and returns 1, or returns 0 without touching the
// pixels.
int SIMHMD_CALL simhmd_ReadSwapChainPixels(ovrTextureSwapChain chain, int bufferIndex, unsigned char* rgba,
                                           unsigned int rgbaSize, int* width, int* height)
{
    ControlCall control;
    const SwapChain* c = findSwapChain(chain);
    if (!c || !c->alive)
        return 0;
    // A negative index asks for the last committed buffer. Before the first commit that is -1
    // itself, so the range check below refuses it.
    const int index = bufferIndex < 0 ? c->lastCommittedIndex : bufferIndex;
    if (index < 0 || index >= c->length)
        return 0;
    // The size is given before the buffer is looked at, so a call with a null `rgba` returns 0 but
    // still tells how much room is needed.
    if (width)
        *width = c->desc.Width;
    if (height)
        *height = c->desc.Height;
    // Worked out in 64 bits before the comparison with the caller's size; 1344 by 1600 pixels need
    // 8,601,600 bytes.
    const unsigned long long bytes = 4ull * unsigned(c->desc.Width) * unsigned(c->desc.Height);
    if (!rgba || bytes > rgbaSize || !wglGetCurrentContext())
        return 0;
    GLint previous = 0, packAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // RGBA rows are multiples of 4 bytes, so this alignment adds no padding. A caller's setting of
    // 8 would stretch a row of 3 pixels from 12 bytes to 16 and overrun the size just checked.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, c->textures[index]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Binding and alignment go back to the caller's values, so a read between two draws does not
    // disturb them.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return 1;
}

} // extern "C"
