/*
 * Starts a program in its own folder, waits for it with a time limit, and returns how it ended
 * together with the text of its report and console files. The path helpers supply the folder and
 * file names, and the text helpers let a test examine what came back. Both files have fixed names
 * beside the program, so two runs from one folder must not overlap.
 */
#include "tests/check/check_run.h"

#include <fstream>
#include <sstream>

// Each char is widened by itself, so only ASCII paths come out right: /a/b gives Z:\a\b.
std::wstring windowsPath(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; ++c)
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

// The result has no trailing backslash; a path without any backslash comes back whole.
std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

namespace {

std::string fileText(const std::wstring& path)
{
    // Binary mode keeps each CR for inCrlf to see. A file that can't be opened yields an empty
    // string.
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

CheckRun runCheck(const std::wstring& program, const wchar_t* arguments, std::vector<wchar_t> environment)
{
    CheckRun run;
    const std::wstring folder = folderOf(program);
    const std::wstring reportPath = folder + L"\\zarnik-check.txt";
    // Otherwise a run that writes no report would be credited with the previous one's.
    DeleteFileW(reportPath.c_str());
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    // The console output goes to a file, as a user's redirection would take it.
    const std::wstring consolePath = folder + L"\\zarnik-check-console.txt";
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE console = CreateFileW(consolePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return run;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION process = {};
    const BOOL created =
        CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       environment.data(), folder.c_str(), &startup, &process);
    // The child holds its own inherited handle. This one must go, as it was opened without delete
    // sharing and would block the DeleteFileW below.
    CloseHandle(console);
    if (!created)
        return run;
    run.started = true;
    // Far beyond the run's own bounds: the check must end by itself.
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
        run.exited = true;
        // Read only after a normal end; after a timeout status stays 0, so callers must look at
        // exited first.
        GetExitCodeProcess(process.hProcess, &run.status);
    } else {
        TerminateProcess(process.hProcess, 1);
        // Termination is asynchronous; waiting lets the child's files close before they are read.
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.report = fileText(reportPath);
    run.console = fileText(consolePath);
    DeleteFileW(consolePath.c_str());
    return run;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A final line without LF still counts, and a closing LF adds no empty line.
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool inCrlf(const std::string& text)
{
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        return false;
    // Checks both directions, so "a\r\r\n" fails at its first CR and "a\nb\r\n" at its bare LF.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    }
    return true;
}
