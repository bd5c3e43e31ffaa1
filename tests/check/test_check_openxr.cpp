// zarnik_check.exe where only an OpenXR runtime is registered (the simulated one, in
// the OpenXR test bed) and no vendor's runtime can be found: with the choice left to
// `auto` and with `--runtime openxr`, it runs on OpenXR, passes, and its report names
// the backend, the runtime's name and version and the manifest the loader chose, and
// the registry value, manifest and library the check itself read. A runtime that
// offers no sRGB format ends in the box, and the report names the formats it had.
// Its probe finds the registered runtime by its manifest, and only that.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/check/check_run.h"
#include "tests/support/child_environment.h"
#include "tests/openxr/openxr_test.h"

namespace {

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

enum class Outcome { passes, noSrgbFormat, noHeadset, noSrgbFormatThrown };

struct OpenXrCheckCase {
    const char* name;
    const wchar_t* arguments;
    const wchar_t* environment; // a variable of the child's, or null
    Outcome outcome;
    bool asException = false; // ZARNIK_VR_STARTUP_FAILURE=exception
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
                      // The same report when vrInit throws the box's text: the session
                      // was open, so the check makes no instance of its own.
                      OpenXrCheckCase{"noSrgbFormatOfferedAsTheHostsException", L"--seconds 2 --runtime openxr",
                                      L"SIMXR_SWAPCHAIN_FORMATS=0x8058,0x881A,0x1234", Outcome::noSrgbFormatThrown,
                                      true},
                      // The check asks for the headset again, and names the answer.
                      OpenXrCheckCase{"noHeadset", L"--seconds 2 --runtime openxr", L"SIMXR_FAIL_CALLS=xrGetSystem=-35",
                                      Outcome::noHeadset}),
    [](const ::testing::TestParamInfo<OpenXrCheckCase>& info) { return info.param.name; });

TEST_P(CheckOnOpenXr, namesTheBackendTheRuntimeAndItsManifestAndPassesWhereTheRuntimeHasAnSrgbFormat)
{
    const Outcome outcome = GetParam().outcome;
    ValidationFindings validation;
    validation.begin();
    std::vector<std::wstring> with;
    if (GetParam().environment)
        with.push_back(GetParam().environment);
    if (GetParam().asException)
        with.push_back(L"ZARNIK_VR_STARTUP_FAILURE=exception");
    const CheckRun run =
        runCheck(windowsPath(ZARNIK_CHECK_EXE), GetParam().arguments,
                 childEnvironment({L"LIBOVR_DLL_DIR", L"ZARNIK_VR_RUNTIME", L"SIMXR_SWAPCHAIN_FORMATS",
                                   L"SIMXR_FAIL_CALLS", L"XR_RUNTIME_JSON", L"ZARNIK_VR_STARTUP_FAILURE"},
                                  with));
    ASSERT_TRUE(run.started);
    const std::string& report = run.report;
    const DWORD status = run.status;
    ASSERT_TRUE(run.exited) << report;
    const DWORD statuses[] = {0u, static_cast<DWORD>(-1), 3u /* vrInit threw */, 3u};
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
    case Outcome::noSrgbFormatThrown:
        expected.push_back("swapchain formats the runtime offered: GL_RGBA8 (0x8058), GL_RGBA16F (0x881A), 0x1234");
        expected.push_back("ended: vrInit threw java.lang.RuntimeException: Failed to create texture.");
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
    if (outcome == Outcome::noSrgbFormat || outcome == Outcome::noSrgbFormatThrown)
        EXPECT_EQ(report.find("made again by the check"), std::string::npos) << report;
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
    std::vector<std::wstring> with;
    if (variable)
        with.push_back(variable);
    const std::wstring probeArguments = std::wstring(L"--probe ") + arguments;
    const CheckRun run = runCheck(
        windowsPath(ZARNIK_CHECK_EXE), probeArguments.c_str(),
        childEnvironment({L"LIBOVR_DLL_DIR", L"ZARNIK_VR_RUNTIME", L"SIMXR_FAIL_CALLS", L"XR_RUNTIME_JSON"}, with));
    return {run.exited, run.status, run.console};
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
