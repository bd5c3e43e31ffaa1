/*
 * Starts a child program with its standard error going to a temporary file, polls for the
 * captioned box while the child lives, answers it, and gathers the exit code and the error text.
 * One time budget covers the wait for the box and the wait for the exit, and a child that outlasts
 * it is terminated. When the file or the process cannot be made, the result goes back with its
 * defaults.
 */
#include "tests/support/message_box_probe.h"

#include "tests/support/child_environment.h"
#include "hostkit/message_boxes.h"
#include "hostkit/this_program.h"

#include <vector>

MessageBoxProbeResult runAndAnswerMessageBox(const std::wstring& program, const std::wstring& arguments,
                                             const std::string& caption, DWORD timeoutMs)
{
    MessageBoxProbeResult result;
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    // The box watchdog of a test program used as the child is switched off.
    std::vector<wchar_t> environment = childEnvironment({L"ZARNIK_NO_BOX_WATCHDOG"}, {L"ZARNIK_NO_BOX_WATCHDOG=1"});

    wchar_t folder[MAX_PATH], errorsPath[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"err", 0, errorsPath))
        return result;
    // The TRUE makes the handle inheritable; without it the child could not write to the file,
    // even with handle inheritance switched on in CreateProcessW.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE errors = CreateFileW(errorsPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (errors == INVALID_HANDLE_VALUE)
        return result;

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = errors;
    PROCESS_INFORMATION process = {};
    const bool started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process);
    CloseHandle(errors);
    if (!started) {
        DeleteFileW(errorsPath);
        return result;
    }
    result.started = true;

    const DWORD start = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The clamp to 0 keeps an overrun from turning into a huge wait.
    auto remaining = [&]() -> DWORD {
        DWORD elapsed = GetTickCount() - start;
        return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
    };

    hostkit::ShownBox box;
    // Waiting on the process doubles as the 100 ms poll interval, and ends the search at once when
    // the child exits without a box.
    while (!box.window && remaining() > 0) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            break;
        box = hostkit::findMessageBox(process.dwProcessId, caption.c_str());
    }
    if (box.window) {
        result.boxFound = true;
        result.text = box.text;
        hostkit::pressOk(box.window);
    }

    if (WaitForSingleObject(process.hProcess, remaining()) == WAIT_OBJECT_0) {
        result.exited = true;
        GetExitCodeProcess(process.hProcess, &result.exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
        // Termination is only requested by the call above; the wait lets the child's handle on the
        // file close before the file is read and deleted.
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    HANDLE written = CreateFileW(errorsPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (written != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(written, buffer, sizeof buffer, &read, nullptr) && read > 0)
            result.errors.append(buffer, read);
        CloseHandle(written);
    }
    DeleteFileW(errorsPath);
    return result;
}

std::wstring programBesideThisOne(const std::wstring& fileName) { return hostkit::besideThisProgram(fileName); }
