/*
 * Sends each line to the console and, once openReport has succeeded, to the report file. One mutex
 * guards the file and the end state, so lines written here by different threads do not mix. The
 * first reportEnd fixes the status that reportedStatus later returns.
 */
#include "check/check_report.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/system_text.h"

namespace check {

namespace {

std::mutex reportLock;
FILE* reportFile = nullptr;
bool ended = false;
int endStatus = passed;

// The caller must hold reportLock. Newlines inside the text are converted too: "a\nb" reaches the
// file as a, CRLF, b, CRLF.
void writeLocked(const char* text)
{
    std::printf("%s\n", text);
    if (reportFile) {
        for (const char* c = text; *c; ++c)
            *c == '\n' ? std::fputs("\r\n", reportFile) : std::fputc(*c, reportFile);
        std::fputs("\r\n", reportFile);
        std::fflush(reportFile);
    }
}

} // namespace

bool openReport(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(reportLock);
    // Binary, with CRLF written out: a file for Windows, every line of it in CRLF
    // (the console's stay LF).
    reportFile = _wfopen(path.c_str(), L"wb");
    if (!reportFile)
        std::fprintf(stderr, "zarnik_check: cannot write the report %s: put the program in a folder you can write to\n",
                     utf8(path).c_str());
    return reportFile != nullptr;
}

void reportLine(const char* format, ...)
{
    // Formatted on the caller's own stack before the lock is taken; text beyond 2047 bytes is cut
    // off.
    char text[2048];
    va_list args;
    va_start(args, format);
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
    // writeLocked rather than reportLine, which would lock the non-recursive mutex a second time.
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

} // namespace check
