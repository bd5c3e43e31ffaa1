// Every fatal start-up failure this test bed can reach, each in a child process
// (session_fatal_child) through the product library: the "Tarnwick" box with its
// one-line text, OK pressed, exit status -1, and the log of what the host and the
// runtime saw before it. With ZARNIK_VR_STARTUP_FAILURE=exception, each is instead
// the host's RuntimeException with the box's text, no box, and a state in which
// frames reach no runtime and vrDestroy and a new vrInit work.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/message_box_probe.h"

namespace {

struct FatalCase {
    const char* name;
    const wchar_t* program; // relative to this program's folder
    const char* mode;
    const char* text;
    std::vector<std::string> log;
    // ZARNIK_VR_STARTUP_FAILURE's own value is the failure: never an exception.
    bool policyItself = false;
};

const std::vector<std::string> transformsMade = {"host <init>", "host <init>"};

std::vector<std::string> operator+(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const std::vector<std::string> upToTheContext =
    transformsMade + std::vector<std::string>{"sim ovr_Initialize", "sim ovr_Create", "sim ovr_GetHmdDesc"};

const FatalCase fatalCases[] = {
    // The eye transforms and the scale are set before the runtime is asked.
    {"noRuntimeLibrary", L"session_fatal_child.exe", "no-runtime", "Failed to initialize libOVR.", transformsMade},
    {"runtimeRefusesToInitialise", L"session_fatal_child.exe", "runtime-refuses", "Failed to initialize libOVR.",
     transformsMade + std::vector<std::string>{"sim ovr_Initialize failed"}},
    // Both halves of the LUID count.
    {"sessionOnAnAdapterOfAnotherLowPart", L"session_fatal_child.exe", "other-adapter-low",
     "OpenGL supports only the default graphics adapter.",
     transformsMade + std::vector<std::string>{"sim ovr_Initialize", "sim ovr_Create"}},
    {"sessionOnAnAdapterOfAnotherHighPart", L"session_fatal_child.exe", "other-adapter-high",
     "OpenGL supports only the default graphics adapter.",
     transformsMade + std::vector<std::string>{"sim ovr_Initialize", "sim ovr_Create"}},
    // The right eye is never attempted once the left has failed.
    {"leftEyeTextureFails", L"session_fatal_child.exe", "left-texture-fails", "Failed to create texture.",
     upToTheContext +
         std::vector<std::string>{"sim ovr_GetFovTextureSize eye=0", "sim ovr_CreateTextureSwapChainGL failed"}},
    {"rightEyeTextureFails", L"session_fatal_child.exe", "right-texture-fails", "Failed to create texture.",
     upToTheContext + std::vector<std::string>{"sim ovr_GetFovTextureSize eye=0", "sim ovr_CreateTextureSwapChainGL",
                                               "sim ovr_GetFovTextureSize eye=1",
                                               "sim ovr_CreateTextureSwapChainGL failed"}},
    // A length beyond any chain's is a chain the library cannot use, not a loop.
    {"swapChainOfAMillionTextures", L"session_fatal_child.exe", "huge-chain-length", "Failed to create texture.",
     upToTheContext + std::vector<std::string>{"sim ovr_GetFovTextureSize eye=0", "sim ovr_CreateTextureSwapChainGL",
                                               "sim ovr_DestroyTextureSwapChain"}},
    // The runtime ZARNIK_VR_RUNTIME names, alone; any other value before any runtime
    // is asked. This bed has no OpenXR runtime.
    {"openxrChosenWhereNoneIsRegistered", L"session_fatal_child.exe", "choice=openxr", "Failed to initialize OpenXR.",
     transformsMade},
    {"libovrChosenWhenItsRuntimeRefuses", L"session_fatal_child.exe", "choice=libovr,runtime-refuses",
     "Failed to initialize libOVR.", transformsMade + std::vector<std::string>{"sim ovr_Initialize failed"}},
    {"autoWhenTheVendorsRuntimeRefuses", L"session_fatal_child.exe", "choice=AUTO,runtime-refuses",
     "Failed to initialize libOVR.", transformsMade + std::vector<std::string>{"sim ovr_Initialize failed"}},
    {"unknownRuntimeChoice", L"session_fatal_child.exe", "choice=oculus",
     "ZARNIK_VR_RUNTIME must be libovr, openxr or auto.", transformsMade},
    {"runtimeChoiceLongerThanAnyValue", L"session_fatal_child.exe", "choice=openxr-and-then-some",
     "ZARNIK_VR_RUNTIME must be libovr, openxr or auto.", transformsMade},
    // The GL window, made once the runtime has started and before the session.
    {"windowRefused", L"session_fatal_child.exe", "window-refused", "Failed to create window.",
     transformsMade + std::vector<std::string>{"sim ovr_Initialize"}},
    // A GL step that fails for real, once the session is open.
    {"contextPixelFormatRefused", L"session_fatal_child.exe", "preset-pixel-format", "SetPixelFormat failed.",
     upToTheContext},
    // "box" is the default said out loud; any other value is a failure of its own,
    // before any runtime is asked, and cannot choose the exception for itself.
    {"boxChosenOutLoud", L"session_fatal_child.exe", "failure=Box,runtime-refuses", "Failed to initialize libOVR.",
     transformsMade + std::vector<std::string>{"sim ovr_Initialize failed"}, true},
    {"unknownStartupFailureChoice", L"session_fatal_child.exe", "failure=throw,runtime-refuses",
     "ZARNIK_VR_STARTUP_FAILURE must be box or exception.", transformsMade, true},
    {"startupFailureChoiceLongerThanAnyValue", L"session_fatal_child.exe", "failure=exception-exception",
     "ZARNIK_VR_STARTUP_FAILURE must be box or exception.", transformsMade, true},
};

class FatalStartUpFailure : public ::testing::TestWithParam<FatalCase> { };

INSTANTIATE_TEST_SUITE_P(InAChildProcess, FatalStartUpFailure, ::testing::ValuesIn(fatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

std::vector<std::string> readLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    std::ifstream file(std::string(path.begin(), path.end()));
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

TEST_P(FatalStartUpFailure, showsItsBoxAndEndsTheProcessWithStatusMinusOne)
{
    const FatalCase& fatal = GetParam();
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // Named by this process too, so that test runs side by side never share a log.
    const std::wstring logPath = std::wstring(folder) + L"zarnik_fatal_" + std::to_wstring(GetCurrentProcessId()) +
                                 L"_" + std::wstring(fatal.name, fatal.name + strlen(fatal.name)) + L".log";
    DeleteFileW(logPath.c_str());
    const std::wstring mode(fatal.mode, fatal.mode + strlen(fatal.mode));

    // The child inherits this environment: without LIBOVR_DLL_DIR it finds no runtime.
    wchar_t runtimeFolder[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LIBOVR_DLL_DIR", runtimeFolder, MAX_PATH);
    if (fatal.mode == std::string("no-runtime"))
        SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", nullptr);
    const MessageBoxProbeResult run =
        runAndAnswerMessageBox(programBesideThisOne(fatal.program), mode + L" \"" + logPath + L"\"", "Tarnwick");
    SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", runtimeFolder);

    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.boxFound) << "no \"Tarnwick\" box appeared";
    EXPECT_EQ(run.text, fatal.text);
    ASSERT_TRUE(run.exited) << "the process did not end after OK";
    EXPECT_EQ(run.exitCode, static_cast<DWORD>(-1));
    // An error box with no owner window, shown after everything the log lists.
    const std::vector<std::string> box = {"jni violations: none", "box owner=none caption=Tarnwick type=0x10"};
    EXPECT_EQ(readLines(logPath), fatal.log + box);
    DeleteFileW(logPath.c_str());
}

} // namespace

namespace {

class StartUpFailureAsException : public ::testing::TestWithParam<FatalCase> { };

INSTANTIATE_TEST_SUITE_P(InAChildProcess, StartUpFailureAsException, ::testing::ValuesIn(fatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

TEST_P(StartUpFailureAsException, throwsTheBoxTextShowsNoBoxAndLeavesAUsableState)
{
    const FatalCase& fatal = GetParam();
    if (fatal.policyItself)
        GTEST_SKIP() << "ZARNIK_VR_STARTUP_FAILURE's own value is always a box";
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring logPath = std::wstring(folder) + L"zarnik_exception_" + std::to_wstring(GetCurrentProcessId()) +
                                 L"_" + std::wstring(fatal.name, fatal.name + strlen(fatal.name)) + L".log";
    DeleteFileW(logPath.c_str());
    const std::wstring mode = L"failure=exception," + std::wstring(fatal.mode, fatal.mode + strlen(fatal.mode));

    wchar_t runtimeFolder[MAX_PATH] = {};
    GetEnvironmentVariableW(L"LIBOVR_DLL_DIR", runtimeFolder, MAX_PATH);
    SetEnvironmentVariableW(L"ZARNIK_TEST_LIBOVR_DLL_DIR", runtimeFolder);
    if (fatal.mode == std::string("no-runtime"))
        SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", nullptr);
    const MessageBoxProbeResult run =
        runAndAnswerMessageBox(programBesideThisOne(fatal.program), mode + L" \"" + logPath + L"\"", "Tarnwick");
    SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", runtimeFolder);
    SetEnvironmentVariableW(L"ZARNIK_TEST_LIBOVR_DLL_DIR", nullptr);

    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.boxFound) << "a box appeared: " << run.text;
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0u);
    // What the runtime saw up to the failure, nothing of the frames after it, and a
    // whole session once the failure is gone.
    const std::vector<std::string> after = {"vrInit threw java/lang/RuntimeException: " + std::string(fatal.text),
                                            "vrInit again started", "a frame reached the headset",
                                            "jni violations: none"};
    EXPECT_EQ(readLines(logPath), fatal.log + after);
    DeleteFileW(logPath.c_str());
}

} // namespace
