// submitFrame: once per frame, after the host has drawn both eye windows. Copies
// each window's client area, unscaled, into its eye's current swap-chain texture
// (window -> bitmap -> buffer -> texture), commits both chains and ends the frame
// with one eye-fov layer carrying the poses stored by getEyeTransforms.
//
// glDrawPixels writes at GL's initial raster position, texel (0, 0), and GetDIBits
// delivers rows bottom-up: the window's bottom row lands on texel row 0, so the
// image stands upright in GL's bottom-left convention, as the layer's flag says.
// GL_FRAMEBUFFER_SRGB stays off: the window's sRGB bytes reach the texture as they are.
#include <NET_zarnik_console_VR.h>

#include "eye_render_targets.h"
#include "gl_function_table.h"
#include "vr_bridge_state.h"
#include "bridge.h"
#include "host_ids.h"
#include "pose_math.h"

namespace {

// Window -> compatible bitmap -> bottom-up 32-bit buffer -> bound framebuffer. The
// bitmap and the buffer live only within this call and are released on every path.
void copyWindowToFramebuffer(HWND window, HDC windowDc, HDC memoryDc, ovrRecti& viewport, ovrFovPort& fov)
{
    RECT client = {};
    GetClientRect(window, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    applyWindowShape(fov, w, h);
    // An empty client area has nothing to copy; a 0 x 0 bitmap would be GDI's 1 x 1 one.
    if (w <= 0 || h <= 0)
        return;

    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, w, h);
    if (!bitmap)
        return;
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    if (BitBlt(memoryDc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY)) {
        viewport.Pos.x = 0;
        viewport.Pos.y = viewport.Size.h - h;
        viewport.Size.w = w;
        viewport.Size.h = h;

        BITMAP bm = {};
        GetObjectW(bitmap, sizeof bm, &bm);
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof header;
        header.biWidth = bm.bmWidth;
        header.biHeight = bm.bmHeight; // positive: rows bottom-up
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;

        const SIZE_T stride = ((bm.bmWidth * 32 + 31) / 32) * 4;
        HGLOBAL buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, stride * bm.bmHeight);
        void* pixels = buffer ? GlobalLock(buffer) : nullptr;
        if (pixels) {
            // A failed read leaves the zeroed buffer, which is drawn as it is.
            GetDIBits(memoryDc, bitmap, 0, bm.bmHeight, pixels, reinterpret_cast<BITMAPINFO*>(&header),
                      DIB_RGB_COLORS);
            glDrawPixels(bm.bmWidth, bm.bmHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
            GlobalUnlock(buffer);
        }
        if (buffer)
            GlobalFree(buffer);
    }
    // The bitmap cannot be deleted while it is selected.
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
}

} // namespace

void captureEyeWindow(HWND window, ovrRecti& viewport, ovrFovPort& fov)
{
    // A handle that names no window is a failed capture: GetDC(0) would copy the
    // whole screen into the headset.
    if (!window || !IsWindow(window))
        return;
    HDC windowDc = GetDC(window);
    if (!windowDc)
        return;
    HDC memoryDc = CreateCompatibleDC(windowDc);
    if (memoryDc) {
        copyWindowToFramebuffer(window, windowDc, memoryDc, viewport, fov);
        DeleteDC(memoryDc);
    }
    ReleaseDC(window, windowDc);
}

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_submitFrame(JNIEnv* env, jclass vrClass)
{
    VrBridgeState& state = vrBridgeState;

    HWND windows[2] = {};
    readEyeWindowHandles(env, vrClass, state.submitVrClassRef, state.submitLeftHwndField, state.submitRightHwndField,
                         windows);

    ovrLayerEyeFov layer = {};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.Header.Flags = ovrLayerFlag_TextureOriginAtBottomLeft;

    for (int eye = 0; eye < 2; ++eye) {
        EyeColorTarget* target = state.eyeColorTargets[eye];
        EyeDepthBuffer* depth = state.eyeDepthBuffers[eye];
        // Before vrInit, or once the session that made the targets has ended, there
        // is nothing to draw into (and, before vrInit, no GL context).
        const bool live = target && depth && state.hmdSession && target->session == state.hmdSession;
        if (live) {
            target->bindAndClear(*depth);
            layer.ColorTexture[eye] = target->swapChain;
            layer.Viewport[eye] = {{0, 0}, {target->width, target->height}};
        }
        layer.Fov[eye] = fovForWindow(windows[eye]);
        layer.RenderPose[eye] = state.eyePoses[eye];
        layer.SensorSampleTime = state.sensorSampleTime;
        if (!live)
            continue;
        captureEyeWindow(windows[eye], layer.Viewport[eye], layer.Fov[eye]);
        target->unbind();
        target->commit(); // a target without a swap chain commits nothing
    }

    const ovrLayerHeader* layers[1] = {&layer.Header};
    ovr_EndFrame(state.hmdSession, state.frameIndex, nullptr, layers, 1);
    // Whatever the runtime answered: the next frame has the next index.
    state.frameIndex += 1;
}
