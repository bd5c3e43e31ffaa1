// The two string readers on their own: the version parser and the scans of
// an extension list, with rows of the test's own.
#include <string>

#include <gtest/gtest.h>

#include "gl/gl_strings.h"

// Calls the string readers directly with literal text, so no driver or context is involved. The
// parser is judged by its return value and by what it leaves in its three output arguments. The
// two scans get small arrays of ExtensionRow whose pointers lead to local bools, and the tests
// then read those bools.
TEST(GlVersionString, parsesTheFirstTwoNumbersAndNotesOpenGlEs)
{
    struct Case {
        const char* text;
        int converted, major, minor;
        bool es;
    };
    // Text before the first digit is passed over. Only upper-case "ES" sets the flag: "OpenGL es
    // 2.0" still parses as 2.0 but counts as desktop GL.
    const Case cases[] = {
        {"4.6.0 NVIDIA 537.42", 2, 4, 6, false},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 2, 4, 5, false},
        {"OpenGL ES 3.2 Mesa 22.3.6", 2, 3, 2, true},
        {"OpenGL ES-CM 1.1", 2, 1, 1, true},
        {"Vendor OpenGL ES 2.0", 2, 2, 0, true},
        {"OpenGL es 2.0", 2, 2, 0, false},
        {"4 (no dot)", 1, 4, -7, false},
        {"version 3", 1, 3, -7, false},
        {"no digits at all", -1, -7, -7, false},
        {"", -1, -7, -7, false},
        {"4.", 1, 4, -7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Values that nothing converts keep what they held.
        int major = -7;
        int minor = -7;
        // Starting from the opposite of the expected value means the row passes only if the parser
        // writes es, even when no number is found.
        bool es = !c.es;
        const int converted = parseGlVersionString(c.text, major, minor, es);
        // A -1 in the table stands for any result below 1, so both 0 and a negative return pass.
        if (c.converted < 0)
            EXPECT_LT(converted, 1);
        else
            EXPECT_EQ(converted, c.converted);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(es, c.es);
    }
}

TEST(ExtensionListScan, marksEveryRowWhoseNameIsAWholeListedNameOfAtMost63Characters)
{
    const std::string name63(63, 'a');
    const std::string name64(64, 'b');
    bool first = false, second = false, alias = false, at63 = false, at64 = false, prefix64 = false;
    const std::string prefixOf64 = name64.substr(0, 63);
    const ExtensionRow rows[] = {
        {"EXT_first", &first},   {"EXT_second", &second}, {"EXT_first", &alias},
        {name63.c_str(), &at63}, {name64.c_str(), &at64}, {prefixOf64.c_str(), &prefix64},
    };
    // The extra spaces must not produce names, and EXT_sec and EXT_second_x miss EXT_second from
    // either side.
    const std::string list = "  EXT_first " + name64 + "  " + name63 + " EXT_sec EXT_second_x ";
    markExtensions(rows, 6, list.c_str());

    EXPECT_TRUE(first);
    EXPECT_TRUE(alias) << "every row is compared, not only the first equal one";
    EXPECT_FALSE(second);
    EXPECT_TRUE(at63);
    EXPECT_FALSE(at64);
    EXPECT_FALSE(prefix64) << "a long name is skipped, not cut to the buffer";
}

TEST(ExtensionListScan, aSingleNameIsComparedWholeWithNoLengthLimit)
{
    // The name has 4 + 76 = 80 characters, well past the limit of the list scan, and "EXT_" is its
    // prefix.
    const std::string name80 = "EXT_" + std::string(76, 'c');
    bool longRow = false, shortRow = false;
    const ExtensionRow rows[] = {{name80.c_str(), &longRow}, {"EXT_", &shortRow}};
    markExtension(rows, 2, name80.c_str());
    EXPECT_TRUE(longRow);
    EXPECT_FALSE(shortRow);
}
