// libFuzzer target: arbitrary bytes as a GL_VERSION string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gl/gl_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Driver strings end at their first NUL, whatever the bytes hold.
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    int major = 0;
    int minor = 0;
    bool openGlEs = false;
    const int converted = parseGlVersionString(text.data(), major, minor, openGlEs);

    if (converted > 2)
        std::abort();
    if (converted < 2 && minor != 0)
        std::abort();
    if (converted < 1 && major != 0)
        std::abort();
    if (openGlEs != (std::strstr(text.data(), "OpenGL ES") != nullptr))
        std::abort();
    return 0;
}
