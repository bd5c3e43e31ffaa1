// zarnik_check.exe run as a user runs it, in a child process with an environment
// of the test's making, its console going to a file; and its report read back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A path of the build machine as Wine names it, Z:\...
std::wstring windowsPath(const char* unixPath);
std::wstring folderOf(const std::wstring& path);

struct CheckRun {
    bool started = false;
    bool exited = false;
    DWORD status = 0;
    std::string report;
    std::string console; // what it wrote to stdout and stderr
};

CheckRun runCheck(const std::wstring& program, const wchar_t* arguments, std::vector<wchar_t> environment);

// The lines, each without its LF or CRLF.
std::vector<std::string> linesOf(const std::string& text);
// Every line, the last included, ends in CRLF, and no CR stands elsewhere.
bool inCrlf(const std::string& text);
