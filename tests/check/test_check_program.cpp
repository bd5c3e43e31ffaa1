// zarnik_check.exe as a user runs it, in a child process: against the simulated
// headset found where the library looks for a runtime, with no runtime anywhere,
// with a headset that refuses the session, and with a runtime that never answers.
// The simulation is never scripted; the refusal comes from the simulated runtime's
// own SIMHMD_FAIL_CREATE. Each run must end by itself with its status and a report
// that says how it ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/check/check_run.h"
#include "tests/support/child_environment.h"
#include "check/frame_figures.h"
#include "zarnik_version.h"

namespace {

const std::wstring checkProgram = windowsPath(ZARNIK_CHECK_EXE);
const std::wstring simulatedRuntime = windowsPath(ZARNIK_SIMHMD_DLL);
const std::wstring unansweringRuntime = windowsPath(ZARNIK_UNANSWERING_RUNTIME_DLL);
// A copy of the check beside a ZarnikVR.dll that breaks a JNI rule.
const std::wstring checkBesideMisusingLibrary = windowsPath(ZARNIK_CHECK_BESIDE_MISUSING_LIBRARY);
// And one beside a ZarnikVR.dll built for the other architecture.
const std::wstring checkBesideOtherLibrary = windowsPath(ZARNIK_CHECK_BESIDE_OTHER_LIBRARY);
#if defined(_WIN64)
const std::string mixedFolders =
    "ZarnikVR.dll beside zarnik_check.exe is x86 \\(32-bit\\), this check x64 \\(64-bit\\)";
#else
const std::string mixedFolders =
    "ZarnikVR.dll beside zarnik_check.exe is x64 \\(64-bit\\), this check x86 \\(32-bit\\)";
#endif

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
    {"libraryOfTheOtherArchitecture",
     L"--seconds 2",
     nullptr,
     nullptr,
     1,
     {"ended: " + mixedFolders +
          ": keep each folder's two files together, and give a JVM the library of its own bit "
          "depth",
      "result: FAIL \\(exit status 1\\)"},
     &checkBesideOtherLibrary},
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
    EXPECT_TRUE(inCrlf(run.report)) << "the report is a Windows text file: every line ends in CRLF";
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
