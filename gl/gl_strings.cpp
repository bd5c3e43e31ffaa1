/*
 * Turns driver strings into version numbers and extension flags; a space-separated list is cut
 * into terminated names that go through the same whole-name lookup as single ones.
 */
#include "gl/gl_strings.h"

#include <cstdio>
#include <cstring>

int parseGlVersionString(const char* version, int& major, int& minor, bool& openGlEs)
{
    // A string such as "OpenGL ES 3.2 Mesa" carries text before the numbers.
    const bool startsWithDigit = version[0] >= '0' && version[0] <= '9';
    // The skipping format needs at least one non-digit, so "4.6" would fail it. Skipped text is
    // not counted: "OpenGL ES 3.2 Mesa" gives 2.
    const int converted = startsWithDigit ? std::sscanf(version, "%d.%d", &major, &minor)
                                          : std::sscanf(version, "%*[^0-9]%d.%d", &major, &minor);
    openGlEs = std::strstr(version, "OpenGL ES") != nullptr;
    return converted;
}

void markExtension(const ExtensionRow* rows, int count, const char* name)
{
    // No early exit, so rows that repeat a name all get their flags set.
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(rows[i].name, name) == 0)
            *rows[i].flag = true;
    }
}

void markExtensions(const ExtensionRow* rows, int count, const char* list)
{
    char name[64];
    const char* p = list;
    while (*p != '\0') {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char* end = p;
        while (*end != '\0' && *end != ' ')
            ++end;
        const std::size_t length = static_cast<std::size_t>(end - p);
        // No row name is this long; skipping it keeps the fixed buffer safe.
        if (length < sizeof name) {
            std::memcpy(name, p, length);
            name[length] = '\0';
            markExtension(rows, count, name);
        }
        // Stops on the space or terminator, not past it, so the loop still sees the list's end.
        p = end;
    }
}
