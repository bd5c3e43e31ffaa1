// The loader while no runtime library is reachable (no LIBOVR_DLL_DIR, no install
// key), and with a runtime that lacks entries: every operation answers
// ovrError_NotInitialized, writes no handle, count or index, zeroes records, gives
// times 0.0 and sizes 0 x 0; destroy and shutdown do nothing.
#include <windows.h>

#include <string.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/graphics_luid.h"
#include "platform/libovr/hmd_runtime.h"

namespace {

// Checks what the loader's ovr_ functions give back when the runtime behind them is absent,
// incomplete or refuses to start. Outputs are first filled with this byte, and two bytewise checks
// then tell untouched memory from zeroed memory. The absent case runs one lambda per operation
// from a table, while the others point LIBOVR_DLL_DIR at a folder beside the test program and call
// ovr_Initialize. The variable and the loaded library belong to the whole process, so tests that
// set them up must undo it, or those that expect no runtime would find one.
const unsigned char sentinel = 0xAB;

// T has to be a plain type, since memset overwrites its bytes without regard to its members. A
// filled 32-bit int is 0xABABABAB.
template <typename T>
T filled()
{
    T value;
    memset(&value, sentinel, sizeof value);
    return value;
}

// Looks at every byte, so an output that was written only in part is noticed as well.
template <typename T>
bool isFilled(const T& value)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof value; ++i)
        if (bytes[i] != sentinel)
            return false;
    return true;
}

// Padding counts too, so a record has to be cleared as a whole and not member by member. An array
// is taken by reference, so all its elements are checked and not just a pointer.
template <typename T>
bool isZero(const T& value)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof value; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Made-up handles that point to no real object. They are not null, so a refusal cannot be put down
// to a null handle.
const ovrSession someSession = reinterpret_cast<ovrSession>(0x5E55);
const ovrTextureSwapChain someChain = reinterpret_cast<ovrTextureSwapChain>(0xC4A1);
const ovrFovPort someFov = {1.0f, 1.0f, 1.0f, 1.0f};

// The name is that of the operation and also names the test, so a failure shows which entry went
// wrong.
struct OperationCase {
    const char* name;
    std::function<void()> check;
};

// Each operation with outputs prefilled, so a write shows.
const OperationCase operationCases[] = {
    {"ovr_Shutdown", [] { ovr_Shutdown(); }},
    {"ovr_GetLastErrorInfo",
     [] {
         ovrErrorInfo info = filled<ovrErrorInfo>();
         ovr_GetLastErrorInfo(&info);
         EXPECT_EQ(info.Result, ovrError_NotInitialized);
         // The whole text buffer has to be zero, not just its first character.
         EXPECT_TRUE(isZero(info.ErrorString));
     }},
    {"ovr_Create",
     [] {
         ovrSession session = filled<ovrSession>();
         ovrGraphicsLuid luid = filled<ovrGraphicsLuid>();
         EXPECT_EQ(ovr_Create(&session, &luid), ovrError_NotInitialized);
         // A handle set to null would fail here: outputs of this kind must keep what the caller
         // had in them, unlike the records, which are zeroed.
         EXPECT_TRUE(isFilled(session));
         EXPECT_TRUE(isFilled(luid));
     }},
    {"ovr_Destroy", [] { ovr_Destroy(someSession); }},
    {"ovr_GetSessionStatus",
     [] {
         ovrSessionStatus status = filled<ovrSessionStatus>();
         EXPECT_EQ(ovr_GetSessionStatus(someSession, &status), ovrError_NotInitialized);
         EXPECT_TRUE(isZero(status));
     }},
    {"ovr_GetHmdDesc", [] { EXPECT_TRUE(isZero(ovr_GetHmdDesc(someSession))); }},
    {"ovr_GetFovTextureSize",
     [] {
         const ovrSizei size = ovr_GetFovTextureSize(someSession, ovrEye_Left, someFov, 1.0f);
         EXPECT_EQ(size.w, 0);
         EXPECT_EQ(size.h, 0);
     }},
    {"ovr_GetRenderDesc2", [] { EXPECT_TRUE(isZero(ovr_GetRenderDesc2(someSession, ovrEye_Right, someFov))); }},
    {"ovr_SetTrackingOriginType",
     [] { EXPECT_EQ(ovr_SetTrackingOriginType(someSession, ovrTrackingOrigin_FloorLevel), ovrError_NotInitialized); }},
    {"ovr_GetTrackingOriginType", [] { EXPECT_EQ(ovr_GetTrackingOriginType(someSession), 0); }},
    {"ovr_RecenterTrackingOrigin", [] { EXPECT_EQ(ovr_RecenterTrackingOrigin(someSession), ovrError_NotInitialized); }},
    {"ovr_GetTrackingState", [] { EXPECT_TRUE(isZero(ovr_GetTrackingState(someSession, 0.0, ovrFalse))); }},
    {"ovr_GetInputState",
     [] {
         ovrInputState input = filled<ovrInputState>();
         EXPECT_EQ(ovr_GetInputState(someSession, ovrControllerType_Active, &input), ovrError_NotInitialized);
         EXPECT_TRUE(isZero(input));
     }},
    {"ovr_GetPredictedDisplayTime", [] { EXPECT_EQ(ovr_GetPredictedDisplayTime(someSession, 7), 0.0); }},
    {"ovr_GetTimeInSeconds", [] { EXPECT_EQ(ovr_GetTimeInSeconds(), 0.0); }},
    {"ovr_CreateTextureSwapChainGL",
     [] {
         // A complete description, so that the error stands for the missing runtime and not for a
         // bad argument.
         ovrTextureSwapChainDesc desc = {};
         desc.Type = ovrTexture_2D;
         desc.Format = OVR_FORMAT_R8G8B8A8_UNORM_SRGB;
         desc.ArraySize = desc.MipLevels = desc.SampleCount = 1;
         desc.Width = desc.Height = 64;
         ovrTextureSwapChain chain = filled<ovrTextureSwapChain>();
         EXPECT_EQ(ovr_CreateTextureSwapChainGL(someSession, &desc, &chain), ovrError_NotInitialized);
         EXPECT_TRUE(isFilled(chain));
     }},
    {"ovr_GetTextureSwapChainLength",
     [] {
         int length = filled<int>();
         EXPECT_EQ(ovr_GetTextureSwapChainLength(someSession, someChain, &length), ovrError_NotInitialized);
         EXPECT_TRUE(isFilled(length));
     }},
    {"ovr_GetTextureSwapChainCurrentIndex",
     [] {
         int index = filled<int>();
         EXPECT_EQ(ovr_GetTextureSwapChainCurrentIndex(someSession, someChain, &index), ovrError_NotInitialized);
         EXPECT_TRUE(isFilled(index));
     }},
    {"ovr_GetTextureSwapChainBufferGL",
     [] {
         unsigned int texture = filled<unsigned int>();
         EXPECT_EQ(ovr_GetTextureSwapChainBufferGL(someSession, someChain, 0, &texture), ovrError_NotInitialized);
         EXPECT_TRUE(isFilled(texture));
     }},
    {"ovr_CommitTextureSwapChain",
     [] { EXPECT_EQ(ovr_CommitTextureSwapChain(someSession, someChain), ovrError_NotInitialized); }},
    {"ovr_DestroyTextureSwapChain", [] { ovr_DestroyTextureSwapChain(someSession, someChain); }},
    {"ovr_WaitToBeginFrame", [] { EXPECT_EQ(ovr_WaitToBeginFrame(someSession, 3), ovrError_NotInitialized); }},
    {"ovr_BeginFrame", [] { EXPECT_EQ(ovr_BeginFrame(someSession, 3), ovrError_NotInitialized); }},
    {"ovr_EndFrame",
     [] {
         // One layer with its type set, so that the call is not refused for an empty layer list.
         ovrLayerEyeFov layer = {};
         layer.Header.Type = ovrLayerType_EyeFov;
         const ovrLayerHeader* layers[] = {&layer.Header};
         EXPECT_EQ(ovr_EndFrame(someSession, 3, nullptr, layers, 1), ovrError_NotInitialized);
     }},
    {"ovr_GetEyePoses",
     [] {
         // The offsets are not zero, so copying them to the output instead of clearing it would
         // fail the check below.
         const ovrPosef eyeOffsets[2] = {{{0, 0, 0, 1}, {-0.032f, 0, 0}}, {{0, 0, 0, 1}, {0.032f, 0, 0}}};
         ovrPosef eyePoses[2];
         // A function cannot return an array, so filled is of no use here and the two poses are
         // set directly.
         memset(eyePoses, sentinel, sizeof eyePoses);
         double sampleTime = filled<double>();
         ovr_GetEyePoses(someSession, 3, ovrTrue, eyeOffsets, eyePoses, &sampleTime);
         EXPECT_TRUE(isZero(eyePoses));
         EXPECT_EQ(sampleTime, 0.0);
     }},
};

class WithoutRuntime : public ::testing::TestWithParam<OperationCase> { };

// For operations with no result or output, such as ovr_Destroy, returning without a crash is the
// whole check.
TEST_P(WithoutRuntime, answersNotInitializedAndWritesNothingButZeroes) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(EveryOperation, WithoutRuntime, ::testing::ValuesIn(operationCases),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LoaderWithoutRuntime, initializeFailsAsTheLibraryCannotBeLoadedAndKeepsNothingLoaded)
{
    ovrInitParams params = {};
    params.Flags = ovrInit_RequestVersion | ovrInit_MixedRendering | ovrInit_FocusAware;
    params.RequestedMinorVersion = 19;
    // This is the one call here that reports the failed load itself; the operations in the table
    // answer ovrError_NotInitialized.
    EXPECT_EQ(ovr_Initialize(&params), ovrError_LibLoad);
    // GetModuleHandleW only finds modules that are already loaded and never loads one, so null
    // means that nothing stayed behind.
    EXPECT_EQ(GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME), nullptr);

    // Still no runtime: the error record is the not-initialised one, with no text.
    ovrErrorInfo info = filled<ovrErrorInfo>();
    ovr_GetLastErrorInfo(&info);
    // The ovrError_LibLoad that ovr_Initialize has just returned is not kept as the last error.
    EXPECT_EQ(info.Result, ovrError_NotInitialized);
    EXPECT_EQ(info.ErrorString[0], '\0');
}

TEST(LoaderWithoutRuntime, calcEyePosesIsTheLoadersOwnAndNeedsNoRuntime)
{
    const ovrPosef head = {{0, 0, 0, 1}, {1.0f, 2.0f, 3.0f}};
    const ovrPosef eyeOffsets[2] = {{{0, 0, 0, 1}, {-0.5f, 0, 0}}, {{0, 0, 0, 1}, {0.5f, 0, 0}}};
    ovrPosef eyes[2] = {};
    ovr_CalcEyePoses(head, eyeOffsets, eyes);
    // With no rotation an eye is the head's position plus its offset: x is 1.0 - 0.5 = 0.5 for the
    // first and 1.0 + 0.5 = 1.5 for the second, while z stays 3.0.
    EXPECT_FLOAT_EQ(eyes[0].Position.x, 0.5f);
    EXPECT_FLOAT_EQ(eyes[1].Position.x, 1.5f);
    EXPECT_FLOAT_EQ(eyes[1].Position.z, 3.0f);
}

// A runtime library that lacks most entries, found through LIBOVR_DLL_DIR.
class PartialRuntime : public ::testing::Test {
protected:
    // The variable has to be set before ovr_Initialize, which looks for the library. The folder is
    // found by cutting the program's own path at its last backslash, so the test does not depend
    // on the current directory.
    void SetUp() override
    {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        *wcsrchr(path, L'\\') = L'\0';
        wcscat(path, L"\\partialruntime");
        ASSERT_TRUE(SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", path));
        ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);
    }
    // Also runs after the test that has already shut down, so a second ovr_Shutdown must do no
    // harm. Passing null removes the variable, which later tests without a runtime need.
    void TearDown() override
    {
        ovr_Shutdown();
        SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", nullptr);
    }
};

TEST_F(PartialRuntime, forwardsTheEntriesItHasAndAnswersNotInitializedForTheOthers)
{
    // 42.5 is the partial runtime's own answer; without a runtime the loader gives 0.0.
    EXPECT_EQ(ovr_GetTimeInSeconds(), 42.5);
    ovrSession session = nullptr;
    ovrGraphicsLuid luid = {};
    EXPECT_EQ(ovr_Create(&session, &luid), ovrSuccess);
    // The handle 0x1234 and the LUID's low part 7 are what the partial runtime writes, so both
    // outputs came through unchanged.
    EXPECT_EQ(session, reinterpret_cast<ovrSession>(0x1234));
    EXPECT_EQ(windowsLuid(luid).LowPart, 7u);

    // From here on the entries are ones the library lacks. The session is live, so each missing
    // entry has to be handled by itself and not through one flag for the whole runtime.
    int length = filled<int>();
    EXPECT_EQ(ovr_GetTextureSwapChainLength(session, someChain, &length), ovrError_NotInitialized);
    EXPECT_TRUE(isFilled(length));
    ovrSessionStatus status = filled<ovrSessionStatus>();
    EXPECT_EQ(ovr_GetSessionStatus(session, &status), ovrError_NotInitialized);
    EXPECT_TRUE(isZero(status));
    EXPECT_TRUE(isZero(ovr_GetHmdDesc(session)));
    ovrErrorInfo info = filled<ovrErrorInfo>();
    ovr_GetLastErrorInfo(&info);
    EXPECT_EQ(info.Result, ovrError_NotInitialized);

    // Without the runtime's tracking, the eye poses are zeroed like every record.
    const ovrPosef eyeOffsets[2] = {{{0, 0, 0, 1}, {-0.032f, 0, 0}}, {{0, 0, 0, 1}, {0.032f, 0, 0}}};
    ovrPosef eyes[2];
    memset(eyes, sentinel, sizeof eyes);
    // Starts at a value other than 0.0, so the check shows that the time was written.
    double sampleTime = -1.0;
    ovr_GetEyePoses(session, 0, ovrTrue, eyeOffsets, eyes, &sampleTime);
    EXPECT_TRUE(isZero(eyes));
    EXPECT_EQ(sampleTime, 0.0);
    // The partial runtime has no ovr_Destroy either, so the call only has to return.
    ovr_Destroy(session);
}

TEST_F(PartialRuntime, shutdownUnloadsTheLibraryAndEveryOperationAnswersNotInitializedAgain)
{
    // Without this, the null after the shutdown would prove nothing, as the library might not have
    // been loaded at all.
    ASSERT_NE(GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME), nullptr);
    ovr_Shutdown();
    EXPECT_EQ(GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME), nullptr);
    // The same call gave 42.5 while the library was loaded. The loader must no longer use the
    // addresses it had from the library, since a call into an unloaded DLL would crash.
    EXPECT_EQ(ovr_GetTimeInSeconds(), 0.0);
    ovrSession session = filled<ovrSession>();
    EXPECT_EQ(ovr_Create(&session, nullptr), ovrError_NotInitialized);
    EXPECT_TRUE(isFilled(session));
}

// A runtime library whose own ovr_Initialize refuses: it must not stay loaded.
TEST(RefusingRuntime, isUnloadedAndEveryOperationAnswersNotInitialized)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    *wcsrchr(path, L'\\') = L'\0';
    wcscat(path, L"\\failingruntime");
    ASSERT_TRUE(SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", path));
    // The second attempt shows that a refusal leaves the loader able to search and load again: it
    // must get the same error from the runtime, and not ovrError_LibLoad.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(ovr_Initialize(nullptr), ovrError_Initialize) << "attempt " << attempt;
        EXPECT_EQ(GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME), nullptr) << "attempt " << attempt;
        ovrSession session = filled<ovrSession>();
        EXPECT_EQ(ovr_Create(&session, nullptr), ovrError_NotInitialized);
        EXPECT_TRUE(isFilled(session));
    }
    // There is no fixture to do this here, and the variable would otherwise stay set for the tests
    // that follow in this process.
    SetEnvironmentVariableW(L"LIBOVR_DLL_DIR", nullptr);
}

} // namespace
