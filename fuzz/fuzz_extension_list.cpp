// libFuzzer target: arbitrary bytes as an extension list, scanned with the
// table's real rows plus rows at the 63/64-character edge, and checked
// against a plain reference scan.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl/gl_entry_lists.h"
#include "gl/gl_strings.h"

namespace {

std::vector<std::string> rowNames()
{
    std::vector<std::string> names = {
#define ZARNIK_ROW_NAME(name, extension) name,
        ZARNIK_GL_EXTENSION_ROWS(ZARNIK_ROW_NAME) ZARNIK_WGL_EXTENSION_ROWS(ZARNIK_ROW_NAME)
#undef ZARNIK_ROW_NAME
    };
    // The edge of the length limit: a listed word of 63 letters A must set its row, while one of
    // 64 must set none, although it equals the next row.
    names.push_back(std::string(63, 'A'));
    names.push_back(std::string(64, 'A'));
    names.push_back("a");
    return names;
}

// Built once, before the first input. The rows below keep pointers from c_str(), so these strings
// must not change afterwards.
const std::vector<std::string> names = rowNames();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    // Ends at the first NUL, so the reference scan sees the same text as a reader of the char
    // pointer.
    const std::string list(text.data());

    const std::size_t count = names.size();
    std::vector<ExtensionRow> rows(count);
    std::vector<ExtensionRow> wholeRows(count);
    // Real bools for the rows to point at (vector<bool> has none).
    std::unique_ptr<bool[]> flags(new bool[2 * count]());
    for (std::size_t i = 0; i < count; ++i) {
        rows[i] = {names[i].c_str(), &flags[i]};
        wholeRows[i] = {names[i].c_str(), &flags[count + i]};
    }
    markExtensions(rows.data(), static_cast<int>(count), text.data());
    // Takes the entire text as one name: for "a a" the row "a" is set by the call above but not by
    // this one.
    markExtension(wholeRows.data(), static_cast<int>(count), text.data());

    std::vector<bool> expected(count, false);
    std::size_t at = 0;
    while (at < list.size()) {
        if (list[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = list.find(' ', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string name = list.substr(at, end - at);
        if (name.size() < 64) {
            // Every row is compared, and || keeps an earlier hit, so a later word cannot clear it.
            for (std::size_t i = 0; i < count; ++i)
                expected[i] = expected[i] || names[i] == name;
        }
        at = end;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (flags[i] != expected[i])
            std::abort();
        if (flags[count + i] != (names[i] == list))
            std::abort();
    }
    return 0;
}
