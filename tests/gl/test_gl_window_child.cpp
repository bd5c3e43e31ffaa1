// Child process for the error-box tests of the GL window: each mode reaches one
// fatal path and would return normally only if that path did not end the process.
//
//   test_gl_window_child fatal-error <message>
//   test_gl_window_child preset-pixel-format
#include <windows.h>

#include <cstring>

#include "gl/gl_window.h"
#include "platform/fatal_error.h"

namespace {

const int notReached = 0;
const int setUpFailed = 2;

// A single-buffered format: wglChoosePixelFormatARB asks for double buffering, so
// the final format cannot be this one.
int singleBufferedFormat(HDC deviceContext)
{
    PIXELFORMATDESCRIPTOR descriptor = {};
    const int count = DescribePixelFormat(deviceContext, 1, sizeof descriptor, &descriptor);
    for (int format = 1; format <= count; ++format) {
        DescribePixelFormat(deviceContext, format, sizeof descriptor, &descriptor);
        const DWORD wanted = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        if ((descriptor.dwFlags & wanted) == wanted && !(descriptor.dwFlags & PFD_DOUBLEBUFFER) &&
            descriptor.iPixelType == PFD_TYPE_RGBA)
            return format;
    }
    return 0;
}

int presetPixelFormat()
{
    if (!glWindow.createWindow(GetModuleHandleW(nullptr)))
        return setUpFailed;
    const int format = singleBufferedFormat(glWindow.deviceContext);
    PIXELFORMATDESCRIPTOR descriptor = {};
    if (format == 0 || !SetPixelFormat(glWindow.deviceContext, format, &descriptor))
        return setUpFailed;
    // As vrInit does with a step that failed.
    if (const GlResult result = glWindow.createContext(640, 480); !result)
        fatalError(result.failure);
    return notReached;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "fatal-error") == 0)
        fatalError(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "preset-pixel-format") == 0)
        return presetPixelFormat();
    return setUpFailed;
}
