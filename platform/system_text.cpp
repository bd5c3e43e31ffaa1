/*
 * Sizes each UTF-8 or UTF-16 conversion with a first Win32 call and fills the string with a
 * second; the error text is fetched as UTF-16, passed through utf8 and flattened to one line.
 */
#include "platform/system_text.h"

#include <windows.h>

std::string utf8(const std::wstring& text)
{
    // Win32 fails on a length of zero, so empty text returns before the calls.
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}

std::wstring widen(const std::string& utf8Text)
{
    if (utf8Text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), &wide[0], size);
    return wide;
}

std::string systemErrorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // Inserts are ignored because no arguments are passed: a placeholder such as %1 stays as text.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? utf8(std::wstring(buffer, length)) : "no text for it";
    if (buffer)
        LocalFree(buffer);
    // The system's texts end in CRLF and some span lines; a report line holds one.
    std::string line;
    // A break pair becomes one space: in "a\r\nb" the \r adds it and the \n finds it there.
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line + " (system error " + std::to_string(code) + ")";
}
