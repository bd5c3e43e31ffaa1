#include "message_box_probe.h"

#include "child_environment.h"
#include "message_boxes.h"
#include "this_program.h"

#include <vector>

MessageBoxProbeResult runAndAnswerMessageBox(const std::wstring& program, const std::wstring& arguments,
                                             const std::string& caption, DWORD timeoutMs)
{
    MessageBoxProbeResult result;
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    // The box watchdog of a test program used as the child is switched off.
    std::vector<wchar_t> environment = childEnvironment({L"ZARNIK_NO_BOX_WATCHDOG"}, {L"ZARNIK_NO_BOX_WATCHDOG=1"});

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), nullptr, &startup, &process))
        return result;
    result.started = true;

    const DWORD start = GetTickCount();
    auto remaining = [&]() -> DWORD {
        DWORD elapsed = GetTickCount() - start;
        return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
    };

    hostkit::ShownBox box;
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
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

std::wstring programBesideThisOne(const std::wstring& fileName) { return hostkit::besideThisProgram(fileName); }
