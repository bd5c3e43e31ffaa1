#include "tests/support/pixel_format_preset.h"

#include "gl/library_gl_window.h"

void presetPixelFormat(HWND window)
{
    const HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor = {};
    const int count = DescribePixelFormat(dc, 1, sizeof descriptor, &descriptor);
    for (int format = 1; format <= count; ++format) {
        DescribePixelFormat(dc, format, sizeof descriptor, &descriptor);
        const DWORD wanted = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        if ((descriptor.dwFlags & wanted) == wanted && !(descriptor.dwFlags & PFD_DOUBLEBUFFER) &&
            descriptor.iPixelType == PFD_TYPE_RGBA) {
            SetPixelFormat(dc, format, &descriptor);
            break;
        }
    }
    ReleaseDC(window, dc);
}

void presetPixelFormat()
{
    if (const HWND window = findLibraryGlWindow())
        presetPixelFormat(window);
}
