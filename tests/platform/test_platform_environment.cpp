// The environment as the library reads it: what the process holds at the call, an
// empty variable told from an unset one, and a value that does not fit refused
// whole rather than cut, in both character widths.
#include <windows.h>

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/environment.h"

namespace {

const char name[] = "ZARNIK_TEST_ENVIRONMENT";
const wchar_t wideName[] = L"ZARNIK_TEST_ENVIRONMENT";

struct Case {
    const char* what;
    const char* value; // null: unset
    EnvironmentValue expected;
    const char* read;
};

// A buffer of 8: at most 7 characters fit.
const Case cases[] = {
    {"unset", nullptr, EnvironmentValue::unset, ""},
    {"empty", "", EnvironmentValue::set, ""},
    {"a value", "openxr", EnvironmentValue::set, "openxr"},
    {"the longest that fits", "1234567", EnvironmentValue::set, "1234567"},
    {"one character too long", "12345678", EnvironmentValue::tooLong, ""},
    {"far too long", "a value far longer than the buffer", EnvironmentValue::tooLong, ""},
};

class Environment : public ::testing::Test {
protected:
    void TearDown() override { SetEnvironmentVariableA(name, nullptr); }
};

TEST_F(Environment, readsWhatTheProcessHoldsNowAndTellsEmptyFromUnset)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set after the C runtime took its copy of the environment.
        SetEnvironmentVariableA(name, c.value);
        char value[8] = "garbage";
        EXPECT_EQ(readEnvironmentVariable(name, value, sizeof value), c.expected);
        EXPECT_STREQ(value, c.read);

        wchar_t wide[8] = L"garbage";
        EXPECT_EQ(readEnvironmentVariable(wideName, wide, 8), c.expected);
        EXPECT_EQ(std::wstring(wide), std::wstring(c.read, c.read + strlen(c.read)));
    }
}

TEST_F(Environment, anEmptyVariableIsSetWhateverTheLastErrorWas)
{
    SetEnvironmentVariableA(name, "");
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    char value[8];
    EXPECT_EQ(readEnvironmentVariable(name, value, sizeof value), EnvironmentValue::set);
}

TEST_F(Environment, aWideValueKeepsCharactersOutsideTheCodePage)
{
    const wchar_t path[] = L"C:\\Laufwerk \u00fc\\\u8def\u5f84";
    SetEnvironmentVariableW(wideName, path);
    wchar_t value[64];
    EXPECT_EQ(readEnvironmentVariable(wideName, value, 64), EnvironmentValue::set);
    EXPECT_STREQ(value, path);
}

} // namespace
