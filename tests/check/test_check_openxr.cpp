// zarnik_check.exe where only an OpenXR runtime is registered (the simulated one, in
// the OpenXR test bed) and no vendor's runtime can be found: with the choice left to
// `auto` and with `--runtime openxr`, it runs on OpenXR, passes, and its report names
// the backend, the runtime's name and version and the manifest the loader chose, and
// the registry value, manifest and library the check itself read. A runtime that
// offers no sRGB format ends in the box, and the report names the formats it had.
// Its probe finds the registered runtime by its manifest, and only that.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_environment.h"
#include "tests/openxr/openxr_test.h"

namespace {

std::wstring windowsPath(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; ++c)
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string fileText(const std::wstring& path)
{
    std::ifstream file(narrow(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

enum class Outcome { passes, noSrgbFormat, noHeadset };

struct OpenXrCheckCase {
    const char* name;
    const wchar_t* arguments;
    const wchar_t* environment; // a variable of the child's, or null
    Outcome outcome;
};

class CheckOnOpenXr : public ::testing::TestWithParam<OpenXrCheckCase> { };

INSTANTIATE_TEST_SUITE_P(
    InAChildProcess, CheckOnOpenXr,
    ::testing::Values(OpenXrCheckCase{"chosenByAuto", L"--seconds 2", nullptr, Outcome::passes},
                      OpenXrCheckCase{"chosenByName", L"--seconds 2 --runtime openxr", nullptr, Outcome::passes},
                      // Every Wine process counts as elevated: the loader, and
                      // so the library, pass the variable over.
                      OpenXrCheckCase{"runtimeJsonSetWhileElevated", L"--seconds 2",
                                      L"XR_RUNTIME_JSON=Z:\\nowhere\\other_runtime.json", Outcome::passes},
                      OpenXrCheckCase{"noSrgbFormatOffered", L"--seconds 2 --runtime openxr",
                                      L"SIMXR_SWAPCHAIN_FORMATS=0x8058,0x881A,0x1234", Outcome::noSrgbFormat},
                      // The check asks for the headset again, and names the answer.
                      OpenXrCheckCase{"noHeadset", L"--seconds 2 --runtime openxr", L"SIMXR_FAIL_CALLS=xrGetSystem=-35",
                                      Outcome::noHeadset}),
    [](const ::testing::TestParamInfo<OpenXrCheckCase>& info) { return info.param.name; });

TEST_P(CheckOnOpenXr, namesTheBackendTheRuntimeAndItsManifestAndPassesWhereTheRuntimeHasAnSrgbFormat)
{
    const Outcome outcome = GetParam().outcome;
    ValidationFindings validation;
    validation.begin();
    const std::wstring program = windowsPath(ZARNIK_CHECK_EXE);
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    const std::wstring reportPath = folder + L"\\zarnik-check.txt";
    DeleteFileW(reportPath.c_str());
    std::wstring commandLine = L"\"" + program + L"\" " + GetParam().arguments;
    std::vector<std::wstring> with;
    if (GetParam().environment)
        with.push_back(GetParam().environment);
    std::vector<wchar_t> environment = childEnvironment(
        {L"LIBOVR_DLL_DIR", L"ZARNIK_VR_RUNTIME", L"SIMXR_SWAPCHAIN_FORMATS", L"SIMXR_FAIL_CALLS", L"XR_RUNTIME_JSON"},
        with);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                               environment.data(), folder.c_str(), &startup, &process));
    DWORD status = 1;
    const bool exited = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    if (exited)
        GetExitCodeProcess(process.hProcess, &status);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string report = fileText(reportPath);
    ASSERT_TRUE(exited) << report;
    const DWORD statuses[] = {0u, static_cast<DWORD>(-1), 3u /* vrInit threw */};
    EXPECT_EQ(status, statuses[static_cast<int>(outcome)]) << report;

    std::string manifest = narrow(windowsPath(ZARNIK_SIMXR_MANIFEST));
    const std::string runtimeLibrary = manifest.substr(0, manifest.find_last_of('\\')) + "\\zarnik_simxr.dll";
    // The library's own record, then what the check read where the loader reads.
    std::vector<std::string> expected = {
        "backend: OpenXR",
        "runtime name: " SIMXR_RUNTIME_NAME,
        "runtime version: 0.1.0",
        "runtime manifest: " + manifest,
        "LIBOVR_DLL_DIR: not set",
        "OpenXR ActiveRuntime (HKLM\\SOFTWARE\\Khronos\\OpenXR\\1, this process's view): " + manifest,
        "OpenXR manifest: " + manifest + ": runtime \"" SIMXR_RUNTIME_NAME "\", library_path \"./zarnik_simxr.dll\"",
        "OpenXR runtime library (beside the manifest): " + runtimeLibrary + ": loads"};
    switch (outcome) {
    case Outcome::passes:
        expected.push_back("result: PASS");
        break;
    case Outcome::noSrgbFormat:
        expected.push_back("swapchain formats the runtime offered: GL_RGBA8 (0x8058), GL_RGBA16F (0x881A), 0x1234");
        expected.push_back("ended: start-up error box \"Tarnwick\": Failed to create texture. (the library ends the "
                           "process after it)");
        break;
    case Outcome::noHeadset:
        expected.push_back("OpenXR instance, made again by the check: made, runtime \"" SIMXR_RUNTIME_NAME "\"");
        expected.push_back("OpenXR headset, asked again by the check: XR_ERROR_FORM_FACTOR_UNAVAILABLE (-35) from "
                           "xrGetSystem");
        expected.push_back("ended: vrInit threw java.lang.RuntimeException: Unable to create OpenXR session! -35 "
                           "XR_ERROR_FORM_FACTOR_UNAVAILABLE: xrGetSystem");
        break;
    }
    std::istringstream lines(report);
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        found.push_back(line);
    }
    for (const std::string& line : expected) {
        bool present = false;
        for (const std::string& f : found)
            present = present || lstrcmpiA(f.c_str(), line.c_str()) == 0;
        EXPECT_TRUE(present) << "no line \"" << line << "\" in the report:\n" << report;
    }
    EXPECT_EQ(validation.since(), "") << "the core-validation layer reported (" << validation.file() << ")";
}

// The probe's console, through a file its standard output is given.
struct ProbeRun {
    bool exited = false;
    DWORD status = 0;
    std::string line;
};

ProbeRun probe(const wchar_t* arguments, const wchar_t* variable)
{
    ProbeRun run;
    const std::wstring program = windowsPath(ZARNIK_CHECK_EXE);
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    const std::wstring consolePath = folder + L"\\zarnik-probe-console.txt";
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE console = CreateFileW(consolePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return run;
    std::wstring commandLine = L"\"" + program + L"\" --probe " + arguments;
    std::vector<std::wstring> with;
    if (variable)
        with.push_back(variable);
    std::vector<wchar_t> environment =
        childEnvironment({L"LIBOVR_DLL_DIR", L"ZARNIK_VR_RUNTIME", L"SIMXR_FAIL_CALLS", L"XR_RUNTIME_JSON"}, with);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION process = {};
    const BOOL created =
        CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       environment.data(), folder.c_str(), &startup, &process);
    CloseHandle(console);
    if (!created)
        return run;
    run.exited = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    if (run.exited)
        GetExitCodeProcess(process.hProcess, &run.status);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.line = fileText(consolePath);
    DeleteFileW(consolePath.c_str());
    return run;
}

TEST(ProbeOnOpenXr, findsTheRegisteredRuntimeByItsManifestWithoutStartingIt)
{
    const std::string manifest = narrow(windowsPath(ZARNIK_SIMXR_MANIFEST));
    // auto: no vendor's runtime here, so OpenXR's; a headset the runtime would not
    // find is no matter to a probe that starts nothing.
    for (const wchar_t* variable : {static_cast<const wchar_t*>(nullptr), L"SIMXR_FAIL_CALLS=xrGetSystem=-35"}) {
        const ProbeRun run = probe(L"", variable);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.status, 0u) << run.line;
        EXPECT_EQ(run.line, "found: OpenXR, manifest " + manifest + "\n");
    }
    const ProbeRun vendorOnly = probe(L"--runtime libovr", nullptr);
    ASSERT_TRUE(vendorOnly.exited);
    EXPECT_EQ(vendorOnly.status, 1u) << vendorOnly.line;
    EXPECT_EQ(vendorOnly.line.rfind("none: libovr: no ", 0), 0u) << vendorOnly.line;
    EXPECT_EQ(vendorOnly.line.find("OpenXR"), std::string::npos) << vendorOnly.line;
}

} // namespace
