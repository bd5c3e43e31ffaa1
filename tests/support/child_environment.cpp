/*
 * Builds the block by copying each entry of this process that matches no name in `without`, then
 * appending `with`; each entry ends in a NUL, and one more NUL closes the block.
 */
#include "tests/support/child_environment.h"

#include <windows.h>

namespace {

bool names(const wchar_t* entry, const std::wstring& name)
{
    // The '=' must follow the name at once, so PATH drops "Path=..." (case is ignored) but not
    // "PATHEXT=...".
    return _wcsnicmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == L'=';
}

void append(std::vector<wchar_t>& block, const wchar_t* entry, size_t length)
{
    block.insert(block.end(), entry, entry + length);
    block.push_back(L'\0');
}

} // namespace

std::vector<wchar_t> childEnvironment(const std::vector<std::wstring>& without, const std::vector<std::wstring>& with)
{
    std::vector<wchar_t> block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry; entry += lstrlenW(entry) + 1) {
        bool keep = true;
        for (const std::wstring& name : without)
            keep = keep && !names(entry, name);
        if (keep)
            append(block, entry, lstrlenW(entry));
    }
    FreeEnvironmentStringsW(strings);
    for (const std::wstring& entry : with)
        append(block, entry.c_str(), entry.size());
    block.push_back(L'\0');
    return block;
}
