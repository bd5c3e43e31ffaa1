// Sessions, failure requests, status and input, what starts fresh at each
// initialise and what the test's settings keep, the call log and its observer, and
// the library's export table.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/graphics_luid.h"
#include "tests/simhmd/simhmd_fixture.h"

namespace {

using SimHmdSession = SimHmdTest;

TEST_F(SimHmdSession, aRequestedCreateFailureGivesItsResultAndFullErrorTextAndSurvivesInitializeUntilUsed)
{
    // As many characters as the error string holds beside its terminator. The "cut" appended to
    // the request must therefore be dropped, and the text must come back whole and terminated.
    const std::string text(OVR_ERROR_STRING_SIZE - 1, 'x');
    simhmd_FailNextCreate(ovrError_NoHmd, (text + "cut").c_str());
    ovr_Shutdown();
    ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);

    // Recognisable values in both out-parameters show that a failed create writes neither of them.
    ovrSession failed = reinterpret_cast<ovrSession>(0x77);
    ovrGraphicsLuid luid = graphicsLuid(5, 6);
    EXPECT_EQ(ovr_Create(&failed, &luid), ovrError_NoHmd);
    EXPECT_EQ(failed, reinterpret_cast<ovrSession>(0x77));
    EXPECT_EQ(windowsLuid(luid).LowPart, 5u);
    ovrErrorInfo info;
    ovr_GetLastErrorInfo(&info);
    EXPECT_EQ(info.Result, ovrError_NoHmd);
    EXPECT_EQ(std::string(info.ErrorString), text);

    ovrSession next = nullptr;
    EXPECT_EQ(ovr_Create(&next, nullptr), ovrSuccess) << "the request is used up";
}

TEST_F(SimHmdSession, aRequestedInitializeFailureLeavesTheRuntimeUninitialised)
{
    // The fixture has already initialised the runtime, so it is shut down first; the case of a
    // refused second initialise is tested separately below.
    ovr_Shutdown();
    simhmd_FailNextInitialize(ovrError_Timeout, nullptr);
    EXPECT_EQ(ovr_Initialize(nullptr), ovrError_Timeout);
    EXPECT_FALSE(simhmd_IsInitialized());
    // The request is spent by the failed call, so the same call now succeeds.
    EXPECT_EQ(ovr_Initialize(nullptr), ovrSuccess);
}

TEST_F(SimHmdSession, aRefusedSecondInitializeEndsWhatTheFirstStarted)
{
    // No shutdown comes first: the runtime is running with one live session when the initialise is
    // refused, and both the runtime and the session must be gone afterwards.
    simhmd_FailNextInitialize(ovrError_ServiceError, nullptr);
    EXPECT_EQ(ovr_Initialize(nullptr), ovrError_ServiceError);
    EXPECT_FALSE(simhmd_IsInitialized());
    EXPECT_EQ(simhmd_GetLiveSessionCount(), 0u);
    ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);
    ovrSessionStatus status;
    // A later successful initialise does not bring the old handle back to life.
    EXPECT_EQ(ovr_GetSessionStatus(session, &status), ovrError_InvalidSession);
}

TEST_F(SimHmdSession, initializeStartsFreshButKeepsTheTestsSettings)
{
    simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_QUIT, 1);
    simhmd_SetEndFrameResult(ovrError_DisplayLost);
    ovr_Destroy(session); // leaves an error behind
    // The session is already destroyed, so this call fails and sets the last error that the next
    // initialise has to clear.
    ovr_GetSessionStatus(session, nullptr);
    ovr_Shutdown();
    ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);

    EXPECT_EQ(simhmd_GetLiveSessionCount(), 0u);
    SimHmdSessionInfo info;
    // No session is reported at all, not even the destroyed one, because records of earlier
    // sessions go with the initialise.
    EXPECT_FALSE(simhmd_GetLatestSession(&info));
    ovrErrorInfo error;
    ovr_GetLastErrorInfo(&error);
    EXPECT_EQ(error.Result, ovrSuccess);
    EXPECT_EQ(error.ErrorString[0], '\0');

    ovrSession fresh = nullptr;
    ASSERT_EQ(ovr_Create(&fresh, nullptr), ovrSuccess);
    EXPECT_EQ(ovr_GetTrackingOriginType(fresh), ovrTrackingOrigin_EyeLevel);
    ovrSessionStatus status = {};
    ovr_GetSessionStatus(fresh, &status);
    // The quit flag and the forced end result were set before the shutdown. Finding them in a new
    // session shows that they belong to the test's settings and not to the runtime's state.
    EXPECT_TRUE(status.ShouldQuit);
    EXPECT_EQ(ovr_EndFrame(fresh, 0, nullptr, nullptr, 0), ovrError_DisplayLost);
}

TEST_F(SimHmdSession, initializingTwiceChangesNothing)
{
    ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);
    // The fixture's session must survive: a successful second initialise, unlike a refused one,
    // ends nothing.
    EXPECT_EQ(simhmd_GetLiveSessionCount(), 1u);
    ovrSessionStatus status = {};
    EXPECT_EQ(ovr_GetSessionStatus(session, &status), ovrSuccess);
}

TEST_F(SimHmdSession, statusFlagsAndButtonsAreReportedAsSet)
{
    ovrSessionStatus wanted = {};
    wanted.ShouldQuit = ovrTrue;
    wanted.HmdPresent = ovrTrue;
    // This replaces the whole status, so the flags left at zero in wanted, such as IsVisible, turn
    // off. The single flag set next is added and leaves the others alone.
    simhmd_SetSessionStatus(&wanted);
    simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_RECENTER, 1);
    ovrSessionStatus status = {};
    ASSERT_EQ(ovr_GetSessionStatus(session, &status), ovrSuccess);
    EXPECT_TRUE(status.ShouldQuit);
    EXPECT_TRUE(status.ShouldRecenter);
    EXPECT_FALSE(status.HasInputFocus);
    EXPECT_FALSE(status.IsVisible);

    // The clock stands where the test puts it, so the input record's time can be compared exactly.
    simhmd_SetTime(123.0);
    simhmd_SetController(ovrControllerType_XBox, ovrButton_Enter | ovrButton_A, 0);
    ovrInputState input = {};
    // ovrControllerType_Active is answered with the controller that is connected, here the XBox
    // one.
    ASSERT_EQ(ovr_GetInputState(session, ovrControllerType_Active, &input), ovrSuccess);
    EXPECT_EQ(input.Buttons, unsigned(ovrButton_Enter | ovrButton_A));
    EXPECT_EQ(input.ControllerType, ovrControllerType_XBox);
    EXPECT_EQ(input.TimeInSeconds, 123.0);
    // The same record is passed again with the buttons of the previous answer still in it, so the
    // zeros below must have been written by this call.
    ASSERT_EQ(ovr_GetInputState(session, ovrControllerType_Remote, &input), ovrSuccess);
    EXPECT_EQ(input.Buttons, 0u) << "a controller that is not connected has nothing down";
    EXPECT_EQ(input.ControllerType, ovrControllerType_None);
}

TEST_F(SimHmdSession, theAdapterLuidIsDxgiAdapterZerosUnlessAnotherIsSet)
{
    ovrGraphicsLuid dxgiBytes = {};
    simhmd_GetDxgiAdapterLuid(&dxgiBytes);
    const LUID dxgi = windowsLuid(dxgiBytes);
    // Under Wine, DXGI adapter 0 exists: its LUID is never the zero one.
    EXPECT_TRUE(dxgi.LowPart != 0 || dxgi.HighPart != 0);
    ovrSession second = nullptr;
    ovrGraphicsLuid luid = {};
    ASSERT_EQ(ovr_Create(&second, &luid), ovrSuccess);
    EXPECT_EQ(windowsLuid(luid).LowPart, dxgi.LowPart);
    EXPECT_EQ(windowsLuid(luid).HighPart, dxgi.HighPart);

    // A negative high part shows that the signed half of the LUID comes through the runtime and
    // the log unchanged.
    const ovrGraphicsLuid other = graphicsLuid(0x1234, -2);
    simhmd_SetAdapterLuid(&other);
    ASSERT_EQ(ovr_Create(&second, &luid), ovrSuccess);
    EXPECT_EQ(windowsLuid(luid).LowPart, 0x1234u);
    EXPECT_EQ(windowsLuid(luid).HighPart, -2);
    // Reads the latest log entry, so it must follow the create with no other runtime call between
    // them.
    EXPECT_EQ(windowsLuid(lastCall().outLuid).HighPart, -2);
}

TEST_F(SimHmdSession, theCallLogKeepsEveryCallInOrderAndTheObserverSeesEachAsItHappens)
{
    struct Seen {
        std::vector<std::string> names;
        // A static function, because the control API takes a plain function pointer; the user
        // pointer carries the Seen object to it.
        static void SIMHMD_CALL observe(void* user, const SimHmdCall* call)
        {
            static_cast<Seen*>(user)->names.push_back(call->name);
            // The observer may use the control API, even to read the call just logged.
            SimHmdCall logged;
            // The newest log entry must already be the observed call, so the runtime has to log a
            // call before it notifies the observer, and must allow the control API to be entered
            // from inside the notification.
            simhmd_GetCall(simhmd_GetCallCount() - 1, &logged);
            EXPECT_EQ(logged.sequence, call->sequence);
        }
    } seen;
    // Drops the entries of the fixture's own initialise and create, so that index 0 is the
    // recentre call below.
    simhmd_ClearCalls();
    simhmd_SetCallObserver(&Seen::observe, &seen);
    ovr_RecenterTrackingOrigin(session);
    ovr_GetPredictedDisplayTime(session, 3);
    ovr_Destroy(session);
    // The observer must be removed before seen goes out of scope, or the teardown's shutdown would
    // call it with a dangling pointer. The next call is still logged, which makes four log entries
    // against three observed names.
    simhmd_SetCallObserver(nullptr, nullptr);
    ovr_GetTimeInSeconds();

    const std::vector<std::string> expected = {"ovr_RecenterTrackingOrigin", "ovr_GetPredictedDisplayTime",
                                               "ovr_Destroy"};
    EXPECT_EQ(seen.names, expected);
    ASSERT_EQ(simhmd_GetCallCount(), 4u);
    SimHmdCall first, second;
    simhmd_GetCall(0, &first);
    simhmd_GetCall(1, &second);
    EXPECT_EQ(first.id, SIMHMD_ovr_RecenterTrackingOrigin);
    EXPECT_EQ(first.session, session);
    EXPECT_EQ(second.sequence, first.sequence + 1);
    EXPECT_EQ(second.frameIndex, 3);
}

TEST(SimHmdLibrary, exportsExactlyTheRuntimeEntriesAndTheControlApi)
{
    ASSERT_TRUE(simhmd_Available());
    const HMODULE module = GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME);
    ASSERT_NE(module, nullptr);
    // A module handle is the address at which the image is mapped, so the offsets in its headers
    // become pointers once added to this base.
    const BYTE* base = reinterpret_cast<const BYTE*>(module);
    const IMAGE_NT_HEADERS* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    // A table of offsets to the name strings. An export that has only an ordinal does not appear
    // in it.
    const DWORD* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::set<std::string> exported;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        exported.insert(reinterpret_cast<const char*>(base + names[i]));

    std::set<std::string> expected;
// Both entry lists are macros that apply their argument to each entry, so a function added to
// either list is expected here without editing the test.
#define EXPECT_NAME(name) expected.insert(#name);
    OVR_RUNTIME_ENTRIES(EXPECT_NAME)
    SIMHMD_CONTROL_ENTRIES(EXPECT_NAME)
#undef EXPECT_NAME
    expected.insert("ovr_GetVersionString"); // the real runtime's too; the library never calls it
    // Comparing whole sets fails on a missing export as well as on an extra one.
    EXPECT_EQ(exported, expected);
}

} // namespace
