// GlFunctionTable against a scripted driver: layout, construction, resolving
// the entries, the framebuffer fallback, the WGL stage, two-stage loading and
// reset.
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gl/gl_function_table.h"
#include "tests/gl/test_gl_function_table_driver.h"

namespace {

// Turns the entry list into strings in list order, so that index i here and in glEntryOffsets mean
// the same entry. A new entry in the list shows up in both without a change here.
std::vector<std::string> glEntryNames()
{
    return {
#define ZARNIK_NAME(type, name) #name,
        ZARNIK_GL_ENTRIES(ZARNIK_NAME)
#undef ZARNIK_NAME
    };
}

std::vector<std::string> wglEntryNames()
{
    return {
#define ZARNIK_NAME(type, name) #name,
        ZARNIK_WGL_ENTRIES(ZARNIK_NAME)
#undef ZARNIK_NAME
    };
}

// Offsets of the first and last entry and flag of each kind.
#define ZARNIK_OFFSET(type, name) offsetof(GlFunctionTable, name),
#define ZARNIK_FLAG_OFFSET(extension) offsetof(GlFunctionTable, has_##extension),
// Holds the offset of every entry, not just the ends, because the layout test checks each one
// against its neighbours. The comma that ends each macro expansion is allowed before the closing
// brace.
const std::vector<std::size_t> glEntryOffsets = {ZARNIK_GL_ENTRIES(ZARNIK_OFFSET)};
const std::vector<std::size_t> wglEntryOffsets = {ZARNIK_WGL_ENTRIES(ZARNIK_OFFSET)};
const std::vector<std::size_t> glFlagOffsets = {ZARNIK_GL_EXTENSION_FLAGS(ZARNIK_FLAG_OFFSET)};
const std::vector<std::size_t> wglFlagOffsets = {ZARNIK_WGL_EXTENSION_FLAGS(ZARNIK_FLAG_OFFSET)};
#undef ZARNIK_OFFSET
#undef ZARNIK_FLAG_OFFSET

// Compares every version field, entry and flag with its zero value. The lists expand to one check
// per member, so an entry added to them is covered too.
bool isEmpty(const GlFunctionTable& t)
{
    bool empty = t.glMajor == 0 && t.glMinor == 0 && t.glVersionCode == 0 && !t.openGlEs && !t.coreProfile &&
                 t.wglMajor == 0 && t.wglMinor == 0 && t.wglVersionCode == 0;
#define ZARNIK_CHECK_ENTRY(type, name) empty = empty && t.name == nullptr;
    ZARNIK_GL_ENTRIES(ZARNIK_CHECK_ENTRY)
    ZARNIK_WGL_ENTRIES(ZARNIK_CHECK_ENTRY)
#undef ZARNIK_CHECK_ENTRY
    return empty && setFlags(t).empty();
}

// Offers every name and every extension, so that a load fills everything.
void offerEverything(ScriptedGlDriver& driver)
{
    // An ES version and a core profile bit together are not what a real context reports; they are
    // paired so that both openGlEs and coreProfile become true. Version 3.2 gives glVersionCode
    // 302.
    driver.version = "OpenGL ES 3.2 Scripted";
    driver.integers[GL_CONTEXT_PROFILE_MASK] = GL_CONTEXT_CORE_PROFILE_BIT;
    driver.indexedExtensions.clear();
#define ZARNIK_ROW_NAME(name, extension) driver.indexedExtensions.push_back(name);
    ZARNIK_GL_EXTENSION_ROWS(ZARNIK_ROW_NAME)
#undef ZARNIK_ROW_NAME
    driver.integers[GL_NUM_EXTENSIONS] = static_cast<GLint>(driver.indexedExtensions.size());
    // The literals join into one string of 23 names, one for each WGL flag. The space that ends
    // each line but the last keeps neighbouring names apart.
    driver.wglExtensionsArb =
        "WGL_ARB_buffer_region WGL_ARB_create_context WGL_ARB_create_context_profile "
        "WGL_ARB_create_context_robustness WGL_ARB_extensions_string WGL_ARB_framebuffer_sRGB "
        "WGL_ARB_make_current_read WGL_ARB_pbuffer WGL_ARB_pixel_format WGL_ARB_pixel_format_float "
        "WGL_ARB_render_texture WGL_ATI_render_texture_rectangle WGL_EXT_extensions_string "
        "WGL_EXT_swap_control WGL_NV_copy_image WGL_NV_DX_interop WGL_NV_DX_interop2 "
        "WGL_NV_present_video WGL_NV_render_texture_rectangle WGL_NV_swap_group "
        "WGL_NV_video_capture WGL_NV_video_output WGL_OML_sync_control";
}

} // namespace

// The order is fixed down to the byte. With 8-byte pointers the last GL entry lies 357 * 8 = 2856
// bytes after the first and the first WGL entry at 2864. The flags start at 415 * 8 = 3320, one
// byte each, with the WGL flags from 3340 on.
TEST(GlFunctionTableLayout, holds358GlAnd57WglEntriesThen20GlAnd23WglFlagsInOrder)
{
    // These come first because front() and back() below need vectors that are not empty.
    ASSERT_EQ(glEntryOffsets.size(), 358u);
    ASSERT_EQ(wglEntryOffsets.size(), 57u);
    ASSERT_EQ(glFlagOffsets.size(), 20u);
    ASSERT_EQ(wglFlagOffsets.size(), 23u);

    // Version fields first, then one contiguous run of entries, then the flags.
    EXPECT_EQ(offsetof(GlFunctionTable, glMajor), 0u);
    EXPECT_LT(offsetof(GlFunctionTable, wglVersionCode), glEntryOffsets.front());
    const std::size_t pointer = sizeof(void*);
    for (std::size_t i = 0; i < glEntryOffsets.size(); ++i)
        EXPECT_EQ(glEntryOffsets[i], glEntryOffsets.front() + i * pointer) << glEntryNames()[i];
    // Counted from the last GL entry, so the first WGL entry is one pointer further on, hence i +
    // 1.
    for (std::size_t i = 0; i < wglEntryOffsets.size(); ++i)
        EXPECT_EQ(wglEntryOffsets[i], glEntryOffsets.back() + (i + 1) * pointer) << wglEntryNames()[i];
    // The first flag follows the last pointer directly, with no padding, and each bool takes one
    // byte.
    for (std::size_t i = 0; i < glFlagOffsets.size(); ++i)
        EXPECT_EQ(glFlagOffsets[i], wglEntryOffsets.back() + pointer + i);
    for (std::size_t i = 0; i < wglFlagOffsets.size(); ++i)
        EXPECT_EQ(wglFlagOffsets[i], glFlagOffsets.back() + 1 + i);
}

TEST(GlFunctionTableConstruction, newTableIsEmptyAndBecomesCurrentOnlyIfNoneIs)
{
    // The test needs a start with no current table; otherwise `first` would not take the place.
    ASSERT_EQ(currentGlFunctionTable, nullptr);
    {
        GlFunctionTable first;
        EXPECT_TRUE(isEmpty(first));
        EXPECT_EQ(currentGlFunctionTable, &first);
        GlFunctionTable second;
        EXPECT_TRUE(isEmpty(second));
        EXPECT_EQ(currentGlFunctionTable, &first);
    }
    // `second` is destroyed first and was not current; the destruction of `first` is what sets the
    // pointer back to null.
    EXPECT_EQ(currentGlFunctionTable, nullptr);
}

TEST(GlFunctionTableLoad, looksUpEveryWglThenEveryGlEntryUnderItsOwnNameAndStoresTheResult)
{
    ScriptedTable s;
    // One name of each kind is withheld. glBindFramebuffer stays available, so no EXT names are
    // looked up and the list below is complete.
    s.driver.missing = {"glTexStorage2D", "wglJoinSwapGroupNV"};
    s.table.load();

    std::vector<std::string> expected = wglEntryNames();
    const std::vector<std::string> gl = glEntryNames();
    expected.insert(expected.end(), gl.begin(), gl.end());
    EXPECT_EQ(s.driver.lookups(), expected);

// addressOf gives the same address each time it is asked for a name, so equality shows that the
// entry was stored in its own slot and not in a neighbour's. For the two withheld names both sides
// are null.
#define ZARNIK_CHECK_ENTRY(type, name) EXPECT_EQ(asProc(s.table.name), s.driver.addressOf(#name)) << #name;
    ZARNIK_GL_ENTRIES(ZARNIK_CHECK_ENTRY)
    ZARNIK_WGL_ENTRIES(ZARNIK_CHECK_ENTRY)
#undef ZARNIK_CHECK_ENTRY
    EXPECT_EQ(s.table.glTexStorage2D, nullptr);
    EXPECT_EQ(s.table.wglJoinSwapGroupNV, nullptr);
    EXPECT_NE(s.table.glTexStorage3D, nullptr);
}

TEST(GlFunctionTableLoad, unresolvedBindFramebufferTakesTheSeventeenExtNamesAndKeepsTheOtherThree)
{
    // A missing glBindFramebuffer alone triggers the fallback. glGenerateMipmapEXT is withheld as
    // well, to see what happens when a fallback name fails.
    ScriptedTable s;
    s.driver.missing = {"glBindFramebuffer", "glGenerateMipmapEXT"};
    s.table.load();

    const std::vector<std::string> lookups = s.driver.lookups();
    // The 57 WGL and 358 GL lookups come first, so the fallback starts at index 415 and the total
    // is 432. ASSERT also keeps begin() + 415 within the vector.
    ASSERT_EQ(lookups.size(), 415u + 17u);
    const std::vector<std::string> fallback(lookups.begin() + 415, lookups.end());
    EXPECT_EQ(fallback.front(), "glBindFramebufferEXT");
    EXPECT_EQ(fallback.back(), "glRenderbufferStorageEXT");

#define ZARNIK_CHECK_EXT(type, name) EXPECT_EQ(asProc(s.table.name), s.driver.addressOf(#name "EXT")) << #name;
    ZARNIK_GL_EXT_framebuffer_object_FALLBACK(ZARNIK_CHECK_EXT)
#undef ZARNIK_CHECK_EXT
        // The driver has core glGenerateMipmap, yet the missing EXT name replaces it.
        EXPECT_EQ(s.table.glGenerateMipmap, nullptr);
    EXPECT_NE(s.table.glBindFramebuffer, nullptr);
    // These three have no EXT lookup in the fallback, so they keep what the core names gave.
    EXPECT_EQ(asProc(s.table.glBlitFramebuffer), s.driver.addressOf("glBlitFramebuffer"));
    EXPECT_EQ(asProc(s.table.glFramebufferTextureLayer), s.driver.addressOf("glFramebufferTextureLayer"));
    EXPECT_EQ(asProc(s.table.glRenderbufferStorageMultisample), s.driver.addressOf("glRenderbufferStorageMultisample"));
}

TEST(GlFunctionTableLoad, resolvedBindFramebufferMeansNoExtLookups)
{
    ScriptedTable s;
    s.table.load();
    // 57 + 358 = 415; a fallback would have made it 432.
    EXPECT_EQ(s.driver.lookups().size(), 415u);
}

TEST(GlFunctionTableWglStage, readsTheExtensionListFromTheArbEntryElseTheExtEntry)
{
    // expectedCalls holds the wglGetCurrentDC calls and then the extension string calls. Only the
    // ARB function takes a DC, so the EXT case expects no wglGetCurrentDC.
    struct Case {
        const char* label;
        bool hasArb, hasExt;
        const char *arbList, *extList;
        std::vector<std::string> expectedCalls;
        std::set<std::string> expectedFlags;
    };
    const Case cases[] = {
        {"ARB entry, given the current DC",
         true,
         true,
         "WGL_ARB_pixel_format WGL_EXT_swap_control",
         "WGL_NV_copy_image",
         {"wglGetCurrentDC", "wglGetExtensionsStringARB 0x5a5a"},
         {"has_WGL_ARB_pixel_format", "has_WGL_EXT_swap_control"}},
        {"EXT entry when ARB is missing",
         false,
         true,
         nullptr,
         "WGL_EXT_framebuffer_sRGB WGL_OML_sync_control",
         {"wglGetExtensionsStringEXT"},
         {"has_WGL_ARB_framebuffer_sRGB", "has_WGL_OML_sync_control"}},
        {"ARB list null: EXT not tried",
         true,
         true,
         nullptr,
         "WGL_NV_copy_image",
         {"wglGetCurrentDC", "wglGetExtensionsStringARB 0x5a5a"},
         {}},
        {"ARB list empty", true, false, "", nullptr, {"wglGetCurrentDC", "wglGetExtensionsStringARB 0x5a5a"}, {}},
        {"neither entry", false, false, "WGL_NV_copy_image", "WGL_NV_copy_image", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedTable s;
        s.driver.version = "2.1 Scripted";
        // Gives the GL stage no extension names, so the flags compared below come from the WGL
        // list alone.
        s.driver.extensions = nullptr;
        // A missing name leaves a null entry in the table even where the case has a list; the last
        // case shows that such a list goes unread.
        if (!c.hasArb)
            s.driver.missing.insert("wglGetExtensionsStringARB");
        if (!c.hasExt)
            s.driver.missing.insert("wglGetExtensionsStringEXT");
        s.driver.wglExtensionsArb = c.arbList;
        s.driver.wglExtensionsExt = c.extList;
        s.table.load();

        // The lookups of these functions are logged with "wglGetProcAddress " in front, so the
        // prefixes match real calls only. The two kinds are gathered one after the other, so their
        // order relative to each other is not checked.
        std::vector<std::string> wglCalls = s.driver.callsOf("wglGetCurrentDC");
        for (const std::string& call : s.driver.callsOf("wglGetExtensionsString"))
            wglCalls.push_back(call);
        EXPECT_EQ(wglCalls, c.expectedCalls);
        EXPECT_EQ(setFlags(s.table), c.expectedFlags);
        // The WGL version is 1.0, code 100, in all five cases, even with no list at all.
        EXPECT_EQ(s.table.wglMajor, 1);
        EXPECT_EQ(s.table.wglMinor, 0);
        EXPECT_EQ(s.table.wglVersionCode, 100);
    }
}

TEST(GlFunctionTableWglStage, withNeitherExtensionStringEntryCountsAsDoneAndNeverRunsAgain)
{
    ScriptedTable s;
    s.driver.missing = {"wglGetExtensionsStringARB", "wglGetExtensionsStringEXT"};
    s.driver.version = nullptr; // the GL stage finds no version and must run again
    s.table.load();
    EXPECT_EQ(s.table.wglMajor, 1);
    EXPECT_EQ(s.table.glMajor, 0);

    s.driver.calls.clear();
    s.table.load();
    const std::vector<std::string> lookups = s.driver.lookups();
    // 358 lookups and not 415: only the GL stage ran again, which the first name confirms.
    ASSERT_EQ(lookups.size(), 358u);
    EXPECT_EQ(lookups.front(), "glCopyTexSubImage3D");
    EXPECT_TRUE(s.driver.callsOf("wglGetCurrentDC").empty());
    EXPECT_TRUE(setFlags(s.table).empty());
}

TEST(GlFunctionTableLoad, secondLoadOnALoadedTableMakesNoDriverCall)
{
    ScriptedTable s;
    offerEverything(s.driver);
    s.table.load();
    ASSERT_EQ(s.table.glVersionCode, 302);
    // Makes sure the first load was recorded, so that an empty record after the second one means
    // something.
    ASSERT_FALSE(s.driver.calls.empty());

    s.driver.calls.clear();
    s.table.load();
    EXPECT_TRUE(s.driver.calls.empty());
}

TEST(GlFunctionTableLoad, glStageWithoutVersionRunsAgainInFullAndKeepsItsFlags)
{
    ScriptedTable s;
    // Without a version glMajor stays 0, which makes the next load repeat the GL stage, but the
    // extension list is still read and its flag set.
    s.driver.version = nullptr;
    s.driver.extensions = "GL_KHR_debug";
    s.table.load();
    ASSERT_EQ(s.table.glMajor, 0);
    EXPECT_EQ(setFlags(s.table), std::set<std::string>{"has_GL_KHR_debug"});

    s.driver.calls.clear();
    s.driver.version = "2.1 Scripted";
    // The new list no longer names GL_KHR_debug, so its flag can only be left over from the first
    // load.
    s.driver.extensions = "GL_ARB_copy_buffer";
    s.table.load();
    EXPECT_EQ(s.table.glVersionCode, 201);
    EXPECT_EQ(s.driver.lookups().size(), 358u);
    // Flags only ever go from false to true between two clearings.
    EXPECT_EQ(setFlags(s.table), (std::set<std::string>{"has_GL_KHR_debug", "has_GL_ARB_copy_buffer"}));
}

TEST(GlFunctionTableReset, emptiesALoadedTableAndTheNextLoadRunsBothStages)
{
    ScriptedTable s;
    offerEverything(s.driver);
    s.table.load();
    ASSERT_EQ(setFlags(s.table).size(), 20u + 23u);
    ASSERT_NE(s.table.glBindFramebuffer, nullptr);
    // Both must be true before reset(), or isEmpty() could not show that it clears them.
    ASSERT_TRUE(s.table.openGlEs && s.table.coreProfile);

    s.table.reset();
    EXPECT_TRUE(isEmpty(s.table));
    EXPECT_EQ(currentGlFunctionTable, &s.table);

    s.driver.calls.clear();
    s.table.load();
    // 415 lookups mean that the WGL stage ran again too; a repeat of the GL stage alone would make
    // 358.
    EXPECT_EQ(s.driver.lookups().size(), 415u);
    EXPECT_EQ(setFlags(s.table).size(), 20u + 23u);
}
