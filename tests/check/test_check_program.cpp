// zarnik_check.exe as a user runs it, in a child process: against the simulated
// headset found where the library looks for a runtime, with no runtime anywhere,
// with a headset that refuses the session, and with a runtime that never answers.
// The simulation is never scripted; the refusal comes from the simulated runtime's
// own SIMHMD_FAIL_CREATE. Each run must end by itself with its status and a report
// that says how it ended. Then the start-ups that find no runtime, or one that
// refuses, or a GL step that fails: the report says why, place by place.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_environment.h"
#include "frame_figures.h"
#include "manifest_reading.h"
#include "zarnik_version.h"

namespace {

std::wstring windowsPath(const char* unixPath)
{
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; ++c)
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

const std::wstring checkProgram = windowsPath(ZARNIK_CHECK_EXE);
const std::wstring simulatedRuntime = windowsPath(ZARNIK_SIMHMD_DLL);
const std::wstring unansweringRuntime = windowsPath(ZARNIK_UNANSWERING_RUNTIME_DLL);
// A copy of the check beside a ZarnikVR.dll that breaks a JNI rule.
const std::wstring checkBesideMisusingLibrary = windowsPath(ZARNIK_CHECK_BESIDE_MISUSING_LIBRARY);

struct CheckCase {
    const char* name;
    const wchar_t* arguments;
    const std::wstring* runtime; // the runtime library where the library looks; null for none
    const wchar_t* simulation;   // one of the simulated runtime's variables, "NAME=value", or null
    DWORD exitStatus;
    std::vector<std::string> lines; // each matches a whole line of the report
    const std::wstring* program = &checkProgram;
};

const std::string libraryVersion = "library version: " ZARNIK_VERSION;
const std::string figures = ": median [0-9]+\\.[0-9]{2} ms, 99th percentile [0-9]+\\.[0-9]{2} ms, "
                            "over 11\\.1 ms [0-9]+\\.[0-9]% \\([0-9]+ of [1-9][0-9]* frames\\)";

const CheckCase checkCases[] = {
    {"endsByTimeNamingTheRuntime",
     L"--seconds 2",
     &simulatedRuntime,
     nullptr,
     0,
     {libraryVersion, "runtime version: 1\\.19\\.0 \\(simulated headset\\)", "frames: [1-9][0-9]* in [0-9]+\\.[0-9] s",
      "frame time \\(both natives and their queued GL work\\)" + figures, "getEyeTransforms" + figures,
      "submitFrame" + figures, "queued GL work" + figures,
      "movePilotBy: 0 calls; totals dx 0\\.0, dy 0\\.0, dz 0\\.0 \\(host units\\), yaw 0\\.0 deg",
      "JNI use: no violations", "ended: time up after 2 s", "result: PASS"}},
    {"noRuntimeAnywhere",
     L"--seconds 2",
     nullptr,
     nullptr,
     static_cast<DWORD>(-1),
     {libraryVersion, "runtime path: none loaded.*",
      "ended: start-up error box \"Tarnwick\": Failed to initialize libOVR\\. .*",
      "result: FAIL \\(exit status -1\\)"}},
    {"headsetRefusesTheSession",
     L"--seconds 2",
     &simulatedRuntime,
     L"SIMHMD_FAIL_CREATE=No headset is connected (test).",
     3,
     {libraryVersion, "runtime version: 1\\.19\\.0 \\(simulated headset\\)",
      "ended: vrInit threw java\\.lang\\.RuntimeException: Unable to create OVR session! -1007 -1007: "
      "No headset is connected \\(test\\)\\.",
      "result: FAIL \\(exit status 3\\)"}},
    // The bound of vrInit: a minute.
    {"runtimeNeverAnswers",
     L"--seconds 2",
     &unansweringRuntime,
     nullptr,
     4,
     {libraryVersion, "runtime version: a runtime that never answers \\(test\\)",
      "ended: vrInit did not return within 60 s", "result: FAIL \\(exit status 4\\)"}},
    // The bound of a frame's step: ten seconds.
    {"runtimeHangsInAFrame",
     L"--seconds 30",
     &simulatedRuntime,
     L"SIMHMD_HANG_AT_FRAME=3",
     4,
     {libraryVersion, "runtime version: 1\\.19\\.0 \\(simulated headset\\)",
      "ended: getEyeTransforms did not return within 10 s", "result: FAIL \\(exit status 4\\)"}},
    {"libraryBreaksAJniRule",
     L"--seconds 2",
     nullptr,
     nullptr,
     5,
     {"JNI use: VIOLATIONS", "ended: time up after 2 s", "result: FAIL \\(exit status 5\\)"},
     &checkBesideMisusingLibrary},
    // The runtime the command line names, and the backend the library says it chose.
    {"namesTheBackendTheLibraryChose",
     L"--seconds 1 --runtime libovr",
     &simulatedRuntime,
     nullptr,
     0,
     {"ZARNIK_VR_RUNTIME: libovr", "backend: libovr", "runtime version: 1\\.19\\.0 \\(simulated headset\\)",
      "result: PASS"}},
    {"openxrChosenWhereNoneIsRegistered",
     L"--seconds 1 --runtime openxr",
     nullptr,
     nullptr,
     static_cast<DWORD>(-1),
     {"ZARNIK_VR_RUNTIME: openxr", "backend: OpenXR", "runtime manifest: none found",
      "ended: start-up error box \"Tarnwick\": Failed to initialize OpenXR\\. .*",
      "result: FAIL \\(exit status -1\\)"}},
    {"unknownRuntimeOnTheCommandLine",
     L"--runtime oculus",
     nullptr,
     nullptr,
     2,
     {"ended: bad command line: --runtime takes libovr, openxr or auto, not \"oculus\"",
      "result: FAIL \\(exit status 2\\)"}},
    {"badCommandLine",
     L"--seconds 0",
     nullptr,
     nullptr,
     2,
     {"ended: bad command line: --seconds takes a whole number from 1 to 3600, not \"0\"",
      "result: FAIL \\(exit status 2\\)"}},
};

struct CheckRun {
    bool started = false;
    bool exited = false;
    DWORD status = 0;
    std::string report;
    std::string console; // what it wrote to stdout and stderr
};

std::string fileText(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// This process's environment without anything that could point the library at a
// runtime, plus the case's own variables.
std::vector<wchar_t> environmentFor(const CheckCase& c)
{
    // LIBOVR_DLL_DIR for a loader that reads it, PATH for one that searches the
    // standard DLL path.
    const std::wstring systemPath = L"C:\\windows\\system32;C:\\windows";
    std::vector<std::wstring> with = {L"PATH=" + (c.runtime ? folderOf(*c.runtime) + L";" : L"") + systemPath};
    if (c.runtime)
        with.push_back(L"LIBOVR_DLL_DIR=" + folderOf(*c.runtime));
    if (c.simulation)
        with.push_back(c.simulation);
    return childEnvironment({L"PATH", L"LIBOVR_DLL_DIR", L"SIMHMD_FAIL_CREATE", L"SIMHMD_HANG_AT_FRAME"}, with);
}

CheckRun runCheck(const std::wstring& program, const wchar_t* arguments, std::vector<wchar_t> environment)
{
    CheckRun run;
    const std::wstring folder = folderOf(program);
    const std::wstring reportPath = folder + L"\\zarnik-check.txt";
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
    CloseHandle(console);
    if (!created)
        return run;
    run.started = true;
    // Far beyond the run's own bounds: the check must end by itself.
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
        run.exited = true;
        GetExitCodeProcess(process.hProcess, &run.status);
    } else {
        TerminateProcess(process.hProcess, 1);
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
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class CheckProgram : public ::testing::TestWithParam<CheckCase> { };

INSTANTIATE_TEST_SUITE_P(InAChildProcess, CheckProgram, ::testing::ValuesIn(checkCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST_P(CheckProgram, endsByItselfWithItsStatusAndAReportOfHowItEnded)
{
    const CheckCase& c = GetParam();
    const CheckRun run = runCheck(*c.program, c.arguments, environmentFor(c));
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.exited) << "the check did not end by itself; its report so far:\n" << run.report;
    EXPECT_EQ(run.status, c.exitStatus) << run.report;
    EXPECT_EQ(run.report.find('\r'), std::string::npos) << "the report's lines end in LF alone";
    EXPECT_NE(run.console, "");
    EXPECT_EQ(run.console.find('\r'), std::string::npos) << "the console's lines end in LF alone:\n" << run.console;

    const std::vector<std::string> lines = linesOf(run.report);
    ASSERT_GE(lines.size(), 3u) << run.report;
    EXPECT_EQ(lines.front(), "ZarnikVR check " ZARNIK_VERSION);
    int endedLines = 0;
    for (const std::string& line : lines)
        endedLines += line.rfind("ended: ", 0) == 0;
    EXPECT_EQ(endedLines, 1) << run.report;
    EXPECT_EQ(lines[lines.size() - 2].rfind("ended: ", 0), 0u) << run.report;
    EXPECT_EQ(lines.back().rfind("result: ", 0), 0u) << run.report;
    for (const std::string& expected : c.lines) {
        const std::regex pattern(expected);
        bool found = false;
        for (const std::string& line : lines)
            found = found || std::regex_match(line, pattern);
        EXPECT_TRUE(found) << "no line matches: " << expected << "\nreport:\n" << run.report;
    }
    if (c.runtime) {
        std::string runtimePath;
        for (const std::string& line : lines)
            if (line.rfind("runtime path: ", 0) == 0)
                runtimePath = line.substr(14);
        const std::string expected(c.runtime->begin(), c.runtime->end());
        EXPECT_EQ(lstrcmpiA(runtimePath.c_str(), expected.c_str()), 0)
            << "runtime path \"" << runtimePath << "\", expected " << expected;
    }
}

// Why no runtime was found, place by place in the library's order: each case is a
// start-up that ends in the library's box, with the report's lines in that order.
enum class InstallKey { absent, withoutBase, baseNotString };

struct SearchCase {
    const char* name;
    const wchar_t* arguments;
    const wchar_t* libovrDir; // LIBOVR_DLL_DIR exactly; null: unset
    InstallKey installKey;
    const wchar_t* testRuntime;     // ZARNIK_TEST_RUNTIME for the scripted runtime, or null
    std::vector<std::string> lines; // in this order, each matching a whole line
};

const std::wstring searchFolders = windowsPath(ZARNIK_SEARCH_FOLDERS);
const std::wstring emptyFolder = searchFolders + L"\\empty-folder";
const std::wstring notALibrary = searchFolders + L"\\not-a-library";
const std::wstring scriptedRuntimeFolder = folderOf(windowsPath(ZARNIK_SCRIPTED_RUNTIME_DLL));

std::string pattern(const std::wstring& path)
{
    std::string escaped;
    for (wchar_t c : path) {
        if (std::string("\\.()[]{}+*?^$|").find(static_cast<char>(c)) != std::string::npos)
            escaped += '\\';
        escaped += static_cast<char>(c);
    }
    return escaped;
}

const std::string developerPlace = "libOVR search 1 \\(LIBOVR_DLL_DIR\\): ";
const std::string installPlace =
    "libOVR search 2 \\(install folder, HKLM\\\\Software\\\\Oculus VR, LLC\\\\Oculus Base, 32-bit view\\): ";
const std::string systemPlace =
    "libOVR search 3 \\(system folder\\): .*\\\\system32\\\\LibOVRRT32_1\\.dll: no such file";
const std::string noneFound = "libOVR runtime: none found in 3 places";
const std::string notAbsolute = " is not an absolute Windows path \\(a drive letter or \\\\\\\\server\\), so ignored";
const std::string libovrBox = "ended: start-up error box \"Tarnwick\": Failed to initialize libOVR\\. .*";

const SearchCase searchCases[] = {
    {"variableUnset",
     L"--runtime libovr",
     nullptr,
     InstallKey::absent,
     nullptr,
     {developerPlace + "not set", installPlace + "key absent", systemPlace, noneFound, libovrBox}},
    {"relativeFolder",
     L"--runtime libovr",
     L"runtime",
     InstallKey::absent,
     nullptr,
     {developerPlace + "\"runtime\"" + notAbsolute, installPlace + "key absent", systemPlace, noneFound, libovrBox}},
    {"posixPath",
     L"--runtime libovr",
     L"/opt/runtime",
     InstallKey::absent,
     nullptr,
     {developerPlace + "\"/opt/runtime\"" + notAbsolute, installPlace + "key absent", systemPlace, noneFound,
      libovrBox}},
    {"emptyFolder",
     L"--runtime libovr",
     emptyFolder.c_str(),
     InstallKey::absent,
     nullptr,
     {developerPlace + pattern(emptyFolder) + "\\\\LibOVRRT32_1\\.dll: no such file", installPlace + "key absent",
      systemPlace, noneFound, libovrBox}},
    // The system's own reason, on one line.
    {"fileThatDoesNotLoad",
     L"--runtime libovr",
     notALibrary.c_str(),
     InstallKey::absent,
     nullptr,
     {developerPlace + pattern(notALibrary) +
          "\\\\LibOVRRT32_1\\.dll: the file did not load: [^\\r\\n]*[^ ] \\(system error 193\\)",
      installPlace + "key absent", systemPlace, noneFound, libovrBox}},
    {"installKeyWithoutBase",
     L"--runtime libovr",
     nullptr,
     InstallKey::withoutBase,
     nullptr,
     {developerPlace + "not set", installPlace + "key present, value Base absent", systemPlace, noneFound, libovrBox}},
    {"installBaseNotAString",
     L"--runtime libovr",
     nullptr,
     InstallKey::baseNotString,
     nullptr,
     {developerPlace + "not set", installPlace + "value Base is not a string \\(REG_SZ\\), so passed over", systemPlace,
      noneFound, libovrBox}},
    // The runtime's own result and text, which the library's box does not show.
    {"runtimeRefusesToStart",
     L"--runtime libovr",
     scriptedRuntimeFolder.c_str(),
     InstallKey::absent,
     L"refuse",
     {developerPlace + pattern(scriptedRuntimeFolder) + "\\\\LibOVRRT32_1\\.dll: loads",
      "libOVR runtime's ovr_Initialize, asked again by the check: -3003; its error -3003: "
      "The service is not running \\(test\\)\\.",
      libovrBox}},
    // auto: the vendor's places, then OpenXR's, none registered in this test bed.
    {"noRuntimeOfEither",
     L"",
     nullptr,
     InstallKey::absent,
     nullptr,
     {"ZARNIK_VR_RUNTIME: not set \\(auto\\)", developerPlace + "not set", noneFound, "OpenXR XR_RUNTIME_JSON: not set",
      "OpenXR ActiveRuntime \\(HKLM\\\\SOFTWARE\\\\Khronos\\\\OpenXR\\\\1, this process's view\\): key absent",
      "OpenXR instance, made again by the check: XR_ERROR_RUNTIME_UNAVAILABLE \\(-51\\) from "
      "xrEnumerateInstanceExtensionProperties",
      libovrBox}},
    // A GL step that fails for real: the system's text for it, gathered while the box waits.
    {"glStepFails",
     L"--runtime libovr",
     scriptedRuntimeFolder.c_str(),
     InstallKey::absent,
     L"preset-pixel-format",
     {developerPlace + pattern(scriptedRuntimeFolder) + "\\\\LibOVRRT32_1\\.dll: loads",
      "GL start-up details: the check repeated the GL window's steps \\(1080x600\\): SetPixelFormat failed\\. "
      "[^\\r\\n]*[^ ] \\(system error [1-9][0-9]*\\)",
      "ended: start-up error box \"Tarnwick\": SetPixelFormat failed\\. .*"}},
};

// The vendor's install key, as its installer leaves it, for one case; gone again after.
class InstallKeyFor {
public:
    explicit InstallKeyFor(InstallKey key)
    {
        if (key == InstallKey::absent)
            return;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS)
            return;
        if (key == InstallKey::baseNotString) {
            const DWORD number = 1;
            RegSetValueExW(key_, L"Base", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        }
    }
    ~InstallKeyFor()
    {
        if (!key_)
            return;
        RegCloseKey(key_);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY, 0);
    }
    bool made() const { return key_ != nullptr; }

private:
    static constexpr const wchar_t* path = L"Software\\Oculus VR, LLC\\Oculus";
    HKEY key_ = nullptr;
};

class CheckSearchReport : public ::testing::TestWithParam<SearchCase> { };

INSTANTIATE_TEST_SUITE_P(InAChildProcess, CheckSearchReport, ::testing::ValuesIn(searchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_P(CheckSearchReport, listsEveryPlaceInOrderWithWhyItWasPassedOver)
{
    const SearchCase& c = GetParam();
    const InstallKeyFor installKey(c.installKey);
    if (c.installKey != InstallKey::absent)
        ASSERT_TRUE(installKey.made());
    std::vector<std::wstring> with = {L"PATH=C:\\windows\\system32;C:\\windows"};
    if (c.libovrDir)
        with.push_back(std::wstring(L"LIBOVR_DLL_DIR=") + c.libovrDir);
    if (c.testRuntime)
        with.push_back(std::wstring(L"ZARNIK_TEST_RUNTIME=") + c.testRuntime);
    const CheckRun run =
        runCheck(checkProgram, c.arguments,
                 childEnvironment({L"PATH", L"LIBOVR_DLL_DIR", L"ZARNIK_VR_RUNTIME", L"ZARNIK_TEST_RUNTIME"}, with));
    ASSERT_TRUE(run.exited) << run.report;
    EXPECT_EQ(run.status, static_cast<DWORD>(-1)) << run.report;
    EXPECT_EQ(run.report.find('\r'), std::string::npos) << "the report's lines end in LF alone";

    const std::vector<std::string> lines = linesOf(run.report);
    size_t next = 0;
    for (const std::string& expected : c.lines) {
        const std::regex pattern(expected);
        while (next < lines.size() && !std::regex_match(lines[next], pattern))
            ++next;
        ASSERT_LT(next, lines.size()) << "no line, after the ones before it, matches: " << expected << "\nreport:\n"
                                      << run.report;
        ++next;
    }
}

TEST(RuntimeManifest, isReadAsTheLoaderReadsIt)
{
    struct Case {
        const char* text;
        const char* problem;
        const char* libraryPath;
    };
    const Case cases[] = {
        {R"({"file_format_version": "1.0.0", "runtime": {"name": "R", "library_path": "./r\u0041.dll"}})", "",
         "./rA.dll"},
        {R"({"file_format_version": "1.0.0", "runtime": {"library_path": "C:\\rt\\r.dll"}, "x": [1, true, null]})", "",
         "C:\\rt\\r.dll"},
        {R"({"file_format_version": "1.0.0", "runtime": {"library_path": "r.dll"},})", "not valid JSON (at byte 70)",
         ""},
        {R"({"runtime": {"library_path": "r.dll"}})", "no \"file_format_version\" string", ""},
        {R"({"file_format_version": "1.1.0", "runtime": {"library_path": "r.dll"}})",
         "file_format_version \"1.1.0\" is not 1.0.0", ""},
        {R"({"file_format_version": "1.0.0", "runtime": {"library_path": 7}})",
         "no \"runtime\" with a \"library_path\" string", ""},
        {"", "not valid JSON (at byte 0)", ""},
    };
    for (const Case& c : cases) {
        const check::ManifestReading reading = check::parseRuntimeManifest(c.text);
        EXPECT_EQ(reading.problem, c.problem) << c.text;
        EXPECT_EQ(reading.libraryPath, c.libraryPath) << c.text;
    }
    // A bare name is the system's DLL search's; a path with a separator is taken
    // beside the manifest unless it is absolute.
    EXPECT_EQ(check::runtimeLibraryPath(L"C:\\m\\rt.json", "rt.dll"), L"rt.dll");
    EXPECT_EQ(check::runtimeLibraryPath(L"C:\\m\\rt.json", "./bin/rt.dll"), L"C:\\m\\./bin/rt.dll");
    EXPECT_EQ(check::runtimeLibraryPath(L"C:\\m\\rt.json", "D:\\rt.dll"), L"D:\\rt.dll");
}

struct FiguresCase {
    const char* name;
    std::vector<double> milliseconds;
    double median, p99;
    size_t overLimit;
};

std::vector<double> oneToHundred()
{
    std::vector<double> values;
    for (int i = 100; i >= 1; --i) // unsorted on purpose
        values.push_back(i);
    return values;
}

const FiguresCase figuresCases[] = {
    {"none", {}, 0.0, 0.0, 0},
    {"one", {30.0}, 30.0, 30.0, 1},
    {"nearestRanks", oneToHundred(), 50.0, 99.0, 89},
    // A frame of exactly one refresh interval still fits.
    {"atTheLimitFits", {check::refreshIntervalMs, 4.0, 20.0}, check::refreshIntervalMs, 20.0, 1},
};

TEST(FrameFigures, medianAndNinetyNinthPercentileByNearestRankAndFramesOverOneRefresh)
{
    for (const FiguresCase& c : figuresCases) {
        const check::FrameFigures f = check::frameFigures(c.milliseconds);
        EXPECT_EQ(f.frames, c.milliseconds.size()) << c.name;
        EXPECT_DOUBLE_EQ(f.medianMs, c.median) << c.name;
        EXPECT_DOUBLE_EQ(f.p99Ms, c.p99) << c.name;
        EXPECT_EQ(f.overLimit, c.overLimit) << c.name;
        EXPECT_DOUBLE_EQ(f.overShare, c.milliseconds.empty() ? 0.0 : double(c.overLimit) / c.milliseconds.size())
            << c.name;
    }
}

} // namespace
