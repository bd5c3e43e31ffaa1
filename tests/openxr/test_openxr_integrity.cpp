// The backend's judgement of elevation, which decides whether XR_RUNTIME_JSON
// counts, as the Khronos loader judges it: a token integrity above medium.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/openxr/openxr_runtime.h"

namespace {

// `level` is the integrity RID, a plain number that grows with privilege, so being elevated is a
// matter of comparing it with medium.
struct LevelCase {
    const char* name;
    DWORD level;
    bool elevated;
};

class IntegrityLevel : public ::testing::TestWithParam<LevelCase> { };

// The rows that fix the boundary are medium, which does not count, and medium plus 0x100, which
// does: a test for "high or above" would get the second wrong, and "medium or above" the first.
INSTANTIATE_TEST_SUITE_P(Levels, IntegrityLevel,
                         ::testing::Values(LevelCase{"untrusted", SECURITY_MANDATORY_UNTRUSTED_RID, false},
                                           LevelCase{"low", SECURITY_MANDATORY_LOW_RID, false},
                                           LevelCase{"medium", SECURITY_MANDATORY_MEDIUM_RID, false},
                                           LevelCase{"mediumPlus", SECURITY_MANDATORY_MEDIUM_RID + 0x100, true},
                                           LevelCase{"high", SECURITY_MANDATORY_HIGH_RID, true},
                                           LevelCase{"system", SECURITY_MANDATORY_SYSTEM_RID, true}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST_P(IntegrityLevel, isElevatedOnlyAboveMedium)
{
    EXPECT_EQ(openxr::integrityIsElevated(GetParam().level), GetParam().elevated);
}

// This answer belongs to the environment: by the table above, a process at medium integrity would
// not count as elevated.
TEST(ThisProcess, countsAsElevatedUnderWineWhereEveryProcessDoes) { EXPECT_TRUE(openxr::processIsElevated()); }

} // namespace
