// What the library's frame is held against, in the same run and on the same
// windows: the library's original route of the capture (a fresh compatible bitmap,
// GetDIBits into a fresh global buffer, glDrawPixels, every object made and
// released per eye and frame). The route also gives the texels the library must
// leave for a window.
//
// The route draws into a texture of the headset's swap-chain size and format, in
// the library's own GL context (current on this thread), through a framebuffer of
// the benchmark's. The GL state the library relies on is left as found.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class OriginalRoute {
public:
    OriginalRoute(int textureWidth, int textureHeight);
    ~OriginalRoute();
    OriginalRoute(const OriginalRoute&) = delete;
    OriginalRoute& operator=(const OriginalRoute&) = delete;

    // "" when the texture and framebuffer could be made.
    const std::string& problem() const { return problem_; }

    // One eye by the route: the texture cleared, then window -> bitmap -> buffer ->
    // texture, and glFinish, so the GL work is done when it returns.
    void capture(HWND window);

    // The texels the library must leave for the window as it is now, RGBA bytes
    // packed as 0xAABBGGRR, rows bottom-up: the route's, except that a window larger
    // than the texture is first scaled down by the library's area filter.
    std::vector<std::uint32_t> expectedTexels(HWND window);

private:
    void bindClearedTexture();
    void drawIntoTexture(int w, int h, const void* pixels);

    int width_, height_;
    unsigned texture_ = 0, framebuffer_ = 0;
    std::string problem_;
};

} // namespace bench
