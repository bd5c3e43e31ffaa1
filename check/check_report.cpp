/*
 * Report lines pass under one mutex to the console and, once openReport has succeeded, to the
 * file. reportLine adds ordinary lines; reportEnd writes the closing pair and latches the status
 * that reportedStatus returns afterwards. The text helpers turn wide strings and system error
 * codes into UTF-8 fit for those lines.
 */
#include "check/check_report.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace check {

namespace {

std::mutex reportLock;
FILE* reportFile = nullptr;
bool ended = false;
int endStatus = passed;

// The caller must hold reportLock. That mutex is not recursive, so reportEnd, which already holds
// it, calls this and not reportLine.
void writeLocked(const char* text)
{
    std::printf("%s\n", text);
    if (reportFile) {
        std::fputs(text, reportFile);
        std::fputc('\n', reportFile);
        std::fflush(reportFile);
    }
}

} // namespace

bool openReport(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(reportLock);
    // Binary: the lines end in LF alone.
    reportFile = _wfopen(path.c_str(), L"wb");
    if (!reportFile)
        std::fprintf(stderr, "zarnik_check: cannot write the report %s: put the program in a folder you can write to\n",
                     utf8(path).c_str());
    return reportFile != nullptr;
}

void reportLine(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 bytes and a terminator. Formatting happens before the lock is
    // taken, so other threads wait for the writing alone.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> guard(reportLock);
    writeLocked(text);
}

bool reportEnd(const std::string& howItEnded, int status)
{
    std::lock_guard<std::mutex> guard(reportLock);
    if (ended)
        return false;
    ended = true;
    endStatus = status;
    writeLocked(("ended: " + howItEnded).c_str());
    writeLocked(status == passed ? "result: PASS"
                                 : ("result: FAIL (exit status " + std::to_string(status) + ")").c_str());
    return true;
}

int reportedStatus()
{
    std::lock_guard<std::mutex> guard(reportLock);
    return endStatus;
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The length is passed explicitly, so the size counts no terminator and the string holds
    // exactly the converted bytes.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}

std::string systemErrorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? utf8(std::wstring(buffer, length)) : "no text for it";
    if (buffer)
        LocalFree(buffer);
    // The system's texts end in CRLF and some span lines; a report line holds one.
    std::string line;
    for (char c : text) {
        // A run of CR and LF becomes one space: "a\r\nb\r\n" gives "a b ", and the loop below
        // drops the trailing space.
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

} // namespace check
