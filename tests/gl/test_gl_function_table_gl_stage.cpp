// The GL stage of GlFunctionTable::load against a scripted driver: version
// detection and the GL extension list, by the string and by index.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gl/gl_function_table.h"
#include "tests/gl/test_gl_function_table_driver.h"

namespace {

// These tests fill in what a scripted driver will answer, run load() on the table under test and
// then compare the table's fields with the driver's log of calls. The answers must be in place
// before load(), because the log and the flags both come from that one run. Each row builds its
// own ScriptedTable, so rows do not share answers or results. One test covers the version and
// profile, one the space-separated extension string below GL 3, and two the names read by index
// from GL 3.0 on. The log shows which queries load() left out, which the flags alone cannot.
struct Ints {
    bool has;
    GLint value;
};
// A query marked this way gets no entry in the driver's integers map, so the 0 is only a filler
// and is not handed over as an answer.
constexpr Ints fails = {false, 0};
constexpr Ints gives(GLint value) { return {true, value}; }

} // namespace

// The version code is major * 100 + minor, so 4.6 gives 406. The profile mask is expected to be
// read from code 302 on, for desktop GL and GL ES alike: 301 and ES 2.0 skip it, ES 3.2 does not.
TEST(GlFunctionTableVersion, comesFromTheStringElseTheIntegerQueriesAndSetsProfileFromVersion302On)
{
    struct Case {
        const char* version;
        Ints major, minor, profileMask;
        GLint expectMajor, expectMinor, expectCode;
        // One flag covers both the major and the minor query, as they are asked as a pair. A
        // string that yields just one number, like "4 Scripted (no dot)", still leads to both, and
        // the answers 4 and 5 give 405.
        bool expectEs, expectCore, expectVersionQueries, expectProfileQuery;
    };
    // The first row answers 9 to both version queries, so 406 proves that the string wins. When
    // the string yields only 4 and the queries fail, the 4 is kept and the minor becomes 0, giving
    // 400. A mask of exactly 1 means core: from 3.2 on, masks 2 and 3 both leave coreProfile
    // false.
    const Case cases[] = {
        // version string                         major      minor      mask       ->  M  m  code  ES     core   queries
        // profile
        {"4.6.0 NVIDIA 537.42", gives(9), gives(9), gives(2), 4, 6, 406, false, false, false, true},
        {"OpenGL ES 3.2 Mesa 22.3.6", fails, fails, gives(1), 3, 2, 302, true, true, false, true},
        {"OpenGL ES 2.0 Scripted", fails, fails, gives(1), 2, 0, 200, true, false, false, false},
        {"4 Scripted (no dot)", gives(4), gives(5), gives(1), 4, 5, 405, false, true, true, true},
        {"4 Scripted (no dot), queries fail", fails, fails, fails, 4, 0, 400, false, false, true, true},
        {nullptr, gives(3), gives(3), gives(2), 3, 3, 303, false, false, true, true},
        {nullptr, fails, fails, gives(1), 0, 0, 0, false, false, true, false},
        {"3.1.0 Scripted", fails, fails, gives(1), 3, 1, 301, false, false, false, false},
        {"3.2.0 Scripted", fails, fails, gives(2), 3, 2, 302, false, false, false, true},
        {"3.2.0 Scripted", fails, fails, gives(1), 3, 2, 302, false, true, false, true},
        {"4.5 (Compatibility Profile) Mesa", fails, fails, gives(3), 4, 5, 405, false, false, false, true},
        {"", gives(2), gives(1), fails, 2, 1, 201, false, false, true, false},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, hence the substitute text. The mask
        // is part of the label because two rows share the string "3.2.0 Scripted".
        SCOPED_TRACE(std::string(c.version ? c.version : "(null)") + ", profile mask " +
                     (c.profileMask.has ? std::to_string(c.profileMask.value) : "fails"));
        ScriptedTable s;
        s.driver.version = c.version;
        if (c.major.has)
            s.driver.integers[GL_MAJOR_VERSION] = c.major.value;
        if (c.minor.has)
            s.driver.integers[GL_MINOR_VERSION] = c.minor.value;
        if (c.profileMask.has)
            s.driver.integers[GL_CONTEXT_PROFILE_MASK] = c.profileMask.value;
        s.table.load();

        EXPECT_EQ(s.table.glMajor, c.expectMajor);
        EXPECT_EQ(s.table.glMinor, c.expectMinor);
        EXPECT_EQ(s.table.glVersionCode, c.expectCode);
        EXPECT_EQ(s.table.openGlEs, c.expectEs);
        EXPECT_EQ(s.table.coreProfile, c.expectCore);
        const std::vector<std::string> queries = s.driver.callsOf("glGetIntegerv");
        const auto queried = [&](GLenum name) {
            char text[32];
            // The text must match the driver's log letter for letter, so the hexadecimal digits
            // are lower case. The longest result, 16 characters plus 8 digits and the terminator,
            // takes 25 of the 32 bytes.
            std::snprintf(text, sizeof text, "glGetIntegerv 0x%x", name);
            return std::find(queries.begin(), queries.end(), text) != queries.end();
        };
        EXPECT_EQ(queried(GL_MAJOR_VERSION), c.expectVersionQueries);
        EXPECT_EQ(queried(GL_MINOR_VERSION), c.expectVersionQueries);
        EXPECT_EQ(queried(GL_CONTEXT_PROFILE_MASK), c.expectProfileQuery);
    }
}

TEST(GlFunctionTableGlExtensions, belowGl3ScanTheExtensionStringAndNeverCallGetStringi)
{
    // Both long names have 64 characters, one more than the longest name the list scan accepts.
    // The second begins with a known name (12 characters plus 52 underscores).
    const std::string longName(64, 'X');
    const std::string longRowName = "GL_KHR_debug" + std::string(52, '_'); // 64 characters
    struct Case {
        std::string list;
        std::set<std::string> expected;
    };
    // Only spaces separate names, so the two joined by a tab count as one unknown name. Case
    // matters, and a prefix or an extra character is no match. Some flags have several source
    // names: the EXT and NV rectangle names both lead to the one ARB flag. In the row with the
    // long names, the flags of the names behind them show that the scan carries on after skipping
    // one.
    const Case cases[] = {
        {"GL_ARB_texture_storage_multisample", {"has_GL_ARB_texture_storage_multisample"}},
        {"GL_ARB_texture_storage", {"has_GL_ARB_texture_storage"}},
        {"GL_ARB_texture_stor GL_ARB_depth_buffer_float_ GL_KHR", {}},
        {"gl_khr_debug GL_ARB_COPY_BUFFER GL_khr_debug", {}},
        {"   GL_KHR_debug    GL_ARB_timer_query   ", {"has_GL_KHR_debug", "has_GL_ARB_timer_query"}},
        {"GL_KHR_debug\tGL_ARB_timer_query", {}},
        {"GL_EXT_framebuffer_object", {"has_GL_ARB_framebuffer_object"}},
        {"GL_EXT_texture_rectangle GL_NV_texture_rectangle", {"has_GL_ARB_texture_rectangle"}},
        {"GL_KHR_debug " + longName + " GL_ARB_copy_buffer " + longRowName + " GL_WIN_swap_hint",
         {"has_GL_KHR_debug", "has_GL_ARB_copy_buffer", "has_GL_WIN_swap_hint"}},
        {"GL_EXT_texture_sRGB GL_EXT_texture_sRGB_decode", {"has_GL_EXT_texture_sRGB"}},
        {"", {}},
        {"     ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("list \"" + c.list + "\"");
        ScriptedTable s;
        s.driver.version = "2.1 Scripted";
        // The driver gets a bare pointer, which stays valid during load() because the string
        // belongs to the cases array.
        s.driver.extensions = c.list.c_str();
        // This is bait: no row expects the flag for GL_ARB_debug_output, so reading the indexed
        // list below GL 3 would show up in the comparison.
        s.driver.indexedExtensions = {"GL_ARB_debug_output"};
        s.driver.integers[GL_NUM_EXTENSIONS] = 1;
        s.table.load();

        EXPECT_EQ(setFlags(s.table), c.expected);
        EXPECT_TRUE(s.driver.callsOf("glGetStringi").empty());
        // The error check belongs to the indexed route, so it must not appear here either.
        EXPECT_TRUE(s.driver.callsOf("glGetError").empty());
    }
}

TEST(GlFunctionTableGlExtensions, fromGl3ReadNamesByIndexUntilTheCountOrTheFirstNull)
{
    struct Case {
        const char* label;
        GLint count;
        std::vector<const char*> names;
        std::vector<std::string> expectedCalls;
        std::set<std::string> expected;
    };
    // The first row offers four names but a count of 3, so index 3 must not be asked for. In the
    // second, the null at index 1 has to be read to be noticed, which makes two calls, and the
    // name behind it is not reached. A trailing space spoils a match here, since an indexed name
    // is not split at spaces. Counts of 0 and -2 lead to no call at all.
    const Case cases[] = {
        {"every index up to the count",
         3,
         {"GL_KHR_debug", "GL_EXT_framebuffer_object", "GL_ARB_ES2_compatibility", "GL_ARB_copy_buffer"},
         {"glGetStringi 0", "glGetStringi 1", "glGetStringi 2"},
         {"has_GL_KHR_debug", "has_GL_ARB_framebuffer_object", "has_GL_ARB_ES2_compatibility"}},
        {"the first null ends the scan",
         4,
         {"GL_KHR_debug", nullptr, "GL_ARB_copy_buffer"},
         {"glGetStringi 0", "glGetStringi 1"},
         {"has_GL_KHR_debug"}},
        {"names compared whole",
         3,
         {"GL_KHR_debug ", "GL_KHR", "gl_khr_debug"},
         {"glGetStringi 0", "glGetStringi 1", "glGetStringi 2"},
         {}},
        {"a count of zero", 0, {"GL_KHR_debug"}, {}, {}},
        {"a negative count", -2, {"GL_KHR_debug"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedTable s;
        s.driver.version = "3.0 Scripted";
        s.driver.extensions = "GL_ARB_timer_query"; // not read from GL 3.0 on
        s.driver.integers[GL_NUM_EXTENSIONS] = c.count;
        s.driver.indexedExtensions = c.names;
        s.table.load();

        EXPECT_EQ(s.driver.callsOf("glGetStringi"), c.expectedCalls);
        EXPECT_EQ(setFlags(s.table), c.expected);
        EXPECT_TRUE(s.driver.callsOf("glGetString 0x1f03").empty());
    }
}

TEST(GlFunctionTableGlExtensions, fromGl3AnErrorAfterTheCountQueryOrANullGetStringiSetsNoFlag)
{
    struct Case {
        const char* label;
        GLenum error;
        bool getStringiMissing;
    };
    // Both rows offer two valid names, so only the error or the null entry point can explain the
    // empty result. The second row reports no error, which keeps the two causes apart.
    const Case cases[] = {
        {"error after the count query", GL_INVALID_ENUM, false},
        {"no glGetStringi entry", GL_NO_ERROR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedTable s;
        s.driver.version = "4.6.0 Scripted";
        s.driver.integers[GL_NUM_EXTENSIONS] = 2;
        s.driver.indexedExtensions = {"GL_KHR_debug", "GL_ARB_copy_buffer"};
        s.driver.errorAfterQueries = c.error;
        if (c.getStringiMissing)
            s.driver.missing.insert("glGetStringi");
        s.table.load();

        EXPECT_TRUE(setFlags(s.table).empty());
        EXPECT_TRUE(s.driver.callsOf("glGetStringi").empty());
        EXPECT_EQ(s.driver.callsOf("glGetError").size(), 1u);
        // The count is still read first, then the error checked once.
        const std::vector<std::string>& calls = s.driver.calls;
        const auto count = std::find(calls.begin(), calls.end(), "glGetIntegerv 0x821d");
        // These two checks must end the test on failure, because the line after them reads the
        // element behind count and would otherwise run past the end of the log.
        ASSERT_NE(count, calls.end());
        ASSERT_NE(count + 1, calls.end());
        EXPECT_EQ(*(count + 1), "glGetError");
    }
}
