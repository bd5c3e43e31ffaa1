// The OpenXR backend's start-up failures that end the host's process, each in a
// child (openxr_fatal_child): the "Tarnwick" box with its one line, OK pressed,
// exit status -1; with ZARNIK_VR_STARTUP_FAILURE=exception, the host's
// RuntimeException with the box's text instead, no box, and a state in which
// vrDestroy and a new vrInit work. This program runs where its test declares: the OpenXR test bed,
// or a bed where no OpenXR runtime is registered (ZARNIK_OPENXR_BED_HAS_NO_RUNTIME).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "tests/support/message_box_probe.h"

namespace {

struct BoxCase {
    const char* name;
    const char* choice; // ZARNIK_VR_RUNTIME
    const wchar_t* mode;
    const char* text;
    bool needsRegisteredRuntime;
};

const BoxCase boxCases[] = {
    {"noRuntimeRegistered", "openxr", L"untouched", "Failed to initialize OpenXR.", false},
    // Neither runtime: the vendor path's own failure, as it always was.
    {"autoWithNeitherRuntime", "auto", L"untouched", "Failed to initialize libOVR.", false},
    {"runtimeMakesNoInstance", "openxr", L"instance-refused", "Failed to initialize OpenXR.", true},
    {"leftSwapchainRefused", "openxr", L"left-swapchain-refused", "Failed to create texture.", true},
    {"noSrgbFormatOffered", "openxr", L"no-srgb-format", "Failed to create texture.", true},
};

class FatalOpenXrStartUp : public ::testing::TestWithParam<BoxCase> { };

INSTANTIATE_TEST_SUITE_P(InAChildProcess, FatalOpenXrStartUp, ::testing::ValuesIn(boxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST_P(FatalOpenXrStartUp, showsItsBoxAndEndsTheProcessWithStatusMinusOne)
{
    const BoxCase& c = GetParam();
    const bool bedHasRuntime = getenv("ZARNIK_OPENXR_BED_HAS_NO_RUNTIME") == nullptr;
    if (bedHasRuntime != c.needsRegisteredRuntime)
        GTEST_SKIP() << "runs in the other test bed";
    _putenv_s("ZARNIK_VR_RUNTIME", c.choice);
    const MessageBoxProbeResult run =
        runAndAnswerMessageBox(programBesideThisOne(L"openxr_fatal_child.exe"), c.mode, "Tarnwick");
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.boxFound);
    EXPECT_EQ(run.text, c.text);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, static_cast<DWORD>(-1));
    // The library logs nothing, and neither does the Khronos loader inside it (the
    // validation layer that the OpenXR test bed enables writes lines of its own).
    EXPECT_EQ(run.errors.find("OpenXR-Loader"), std::string::npos) << run.errors;
}

TEST_P(FatalOpenXrStartUp, asTheHostsExceptionThrowsTheBoxTextAndLeavesAUsableState)
{
    const BoxCase& c = GetParam();
    const bool bedHasRuntime = getenv("ZARNIK_OPENXR_BED_HAS_NO_RUNTIME") == nullptr;
    if (bedHasRuntime != c.needsRegisteredRuntime)
        GTEST_SKIP() << "runs in the other test bed";
    _putenv_s("ZARNIK_VR_RUNTIME", c.choice);
    _putenv_s("ZARNIK_VR_STARTUP_FAILURE", "exception");
    const MessageBoxProbeResult run =
        runAndAnswerMessageBox(programBesideThisOne(L"openxr_fatal_child.exe"), c.mode, "Tarnwick");
    _putenv_s("ZARNIK_VR_STARTUP_FAILURE", "");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.boxFound) << "a box appeared: " << run.text;
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_NE(run.errors.find("child: vrInit threw java/lang/RuntimeException: " + std::string(c.text) + "\n"),
              std::string::npos)
        << run.errors;
    // Where a runtime is registered, the failure gone, a new start works; where none
    // is, the same failure comes again as the same exception.
    const std::string again =
        bedHasRuntime ? "child: vrInit again started\n" : "child: vrInit again threw: " + std::string(c.text) + "\n";
    EXPECT_NE(run.errors.find(again), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("child: jni violations: none\n"), std::string::npos) << run.errors;
}

} // namespace
