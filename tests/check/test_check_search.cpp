// zarnik_check.exe in start-ups that end in the library's box: no runtime in any
// place (each reason a place is passed over), a runtime that refuses to start, no
// runtime of either backend, a GL step that fails for real. The report must list
// every place in the library's order with why it was passed over, the runtime's own
// answer, and the GL step's system error text. In each case the check's --probe
// answers in one line whether a runtime can be found, and where or why not, from
// the same search, and ends. The check runs from a folder of its
// own, in a test bed of its own: the cases write the vendor's install key and
// OpenXR's active runtime.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/check/check_run.h"
#include "tests/support/child_environment.h"
#include "platform/openxr/openxr_manifest.h"
#include "platform/libovr/hmd_runtime.h"

namespace {

// Why no runtime was found, place by place in the library's order: each case is a
// start-up that ends in the library's box, with the report's lines in that order.
// What the case leaves in the prefix's registry: the vendor's install key, or
// OpenXR's active runtime.
enum class Registry {
    // No key is created, so the report is expected to say "key absent" for the registry places it
    // lists.
    nothing,
    // The key exists but holds no value, which the report must tell apart from a missing key: "key
    // present, value Base absent".
    installKeyWithoutBase,
    installBaseEmpty,  // Base "", its terminator alone
    // Differs from the case above only in the stored size, 0 bytes instead of 2. Both must read as
    // the empty path "", so the reader cannot count on a terminator being there.
    installBaseNoData, // Base a REG_SZ of no bytes at all
    // Base is written as a REG_DWORD, so the value is present but of the wrong type, and the
    // search must pass over it and say so.
    installBaseNotString,
    activeRuntimeNotString,
    // ActiveRuntime holds the full path of SearchCase::manifest inside the search folders. The
    // file itself need not exist: absent.json is named for just that reason.
    activeRuntime
};

// One start-up, used by both parameterised tests: the first matches the check's report against the
// lines here, the second runs the same set-up with --probe and takes its expected answer from
// probeLines under the same name.
struct SearchCase {
    // Serves as the test's name suffix, so it must be unique and made of letters and digits, and
    // as the key into probeLines, so a new case needs an entry there too.
    const char* name;
    // An empty string leaves the choice of backend to auto, which makes the check go through the
    // places of both; "--runtime ..." keeps it to one.
    const wchar_t* arguments;
    const wchar_t* libovrDir; // LIBOVR_DLL_DIR exactly; null: unset
    Registry registry;
    const wchar_t* testRuntime;        // ZARNIK_TEST_RUNTIME for the scripted runtime, or null
    // These are regular expressions, not plain text. Report lines that are not listed may stand
    // between them, but the listed ones must come in this order.
    std::vector<std::string> lines;    // in this order, each matching a whole line
    // Must be set when registry is activeRuntime, because RegistryFor appends it to a path without
    // testing for null. The other cases leave it out.
    const wchar_t* manifest = nullptr; // ActiveRuntime: a file of the search folders
};

// These strings are initialised in the order they are written. Later constants are built from
// earlier ones, and searchCases keeps c_str() pointers into some of them, so they must stay above
// the table and must not be changed afterwards.
const std::wstring checkProgram = windowsPath(ZARNIK_CHECK_EXE);
const std::wstring searchFolders = windowsPath(ZARNIK_SEARCH_FOLDERS);
const std::wstring emptyFolder = searchFolders + L"\\empty-folder";
// Holds a file under the runtime's own name that Windows refuses to load; the cases expect system
// error 193 (ERROR_BAD_EXE_FORMAT) for it.
const std::wstring notALibrary = searchFolders + L"\\not-a-library";
// The folder and not the DLL's path, because LIBOVR_DLL_DIR names a folder in which the library
// looks for the file by its own name.
const std::wstring scriptedRuntimeFolder = folderOf(windowsPath(ZARNIK_SCRIPTED_RUNTIME_DLL));

// Turns a path into a regular expression that matches exactly that path, by putting a backslash
// before each character with a meaning in a regex: C:\a.b becomes C:\\a\.b. Paths must go through
// here before they are joined to the expected lines. Characters are narrowed one by one to char,
// so the match holds for ASCII paths.
std::string pattern(const std::wstring& path)
{
    std::string escaped;
    for (wchar_t c : path) {
        if (std::string("\\.()[]{}+*?^$|").find(static_cast<char>(c)) != std::string::npos)
            escaped += '\\';
        escaped += static_cast<char>(c);
    }
    return escaped;
}

// The runtime of this process's bit depth, and the other one, which it cannot load.
const std::string runtimeFile = pattern(OVR_RUNTIME_LIBRARY_NAME);
// Which name is the other one is settled when this test is compiled, so the expected texts fit
// only a check program built for the same bit depth as the test.
const std::string otherRuntimeFile = pattern(OVR_OTHER_RUNTIME_LIBRARY_NAME);
#if defined(_WIN64)
const std::string otherBitDepth = ": a 32-bit runtime; this process is 64-bit";
#else
const std::string otherBitDepth = ": a 64-bit runtime; this process is 32-bit";
#endif
const std::wstring otherBitDepthFolder = searchFolders + L"\\other-bit-depth";

// The constants from here on are regex fragments already, so literal brackets and dots are
// escaped. The place names end in ": " so that a case can append the reason.
const std::string developerPlace = "libOVR search 1 \\(LIBOVR_DLL_DIR\\): ";
const std::string installPlace =
    "libOVR search 2 \\(install folder, HKLM\\\\Software\\\\Oculus VR, LLC\\\\Oculus Base, 32-bit view\\): ";
// The leading .* leaves the Windows folder open. The reason is fixed as "no such file", so these
// cases need a system folder without the runtime in it.
const std::string systemPlace =
    "libOVR search 3 \\(system folder\\): .*\\\\system32\\\\" + runtimeFile + ": no such file";
const std::string noneFound = "libOVR runtime: none found in 3 places";
// Two layers of escaping: the eight backslashes before "server" are four in the regex, which match
// the two of a \\server path in the report.
const std::string notAbsolute = " is not an absolute Windows path \\(a drive letter or \\\\\\\\server\\), so ignored";
// Ends before the outcome, which is "key absent", a complaint about the value's type, or the
// manifest path that was read.
const std::string activeRuntimePlace =
    "OpenXR ActiveRuntime \\(HKLM\\\\SOFTWARE\\\\Khronos\\\\OpenXR\\\\1, this process's view\\): ";
const std::string openxrUnavailable =
    "OpenXR instance, made again by the check: XR_ERROR_RUNTIME_UNAVAILABLE \\(-51\\) "
    "from xrEnumerateInstanceExtensionProperties";
// The trailing .* takes whatever else the box says on that line; only the title and the opening
// sentence are fixed.
const std::string openxrBox = "ended: start-up error box \"Tarnwick\": Failed to initialize OpenXR\\. .*";
const std::string libovrBox = "ended: start-up error box \"Tarnwick\": Failed to initialize libOVR\\. .*";

// Every case closes with the line for the error box, which shows that the start-up ended there and
// that the search details come before it in the report. Cases that leave out some places, such as
// manifestNotJson, check just the lines that matter to them.
const SearchCase searchCases[] = {
    {"variableUnset",
     L"--runtime libovr",
     nullptr,
     Registry::nothing,
     nullptr,
     {developerPlace + "not set", installPlace + "key absent", systemPlace, noneFound, libovrBox}},
    {"relativeFolder",
     L"--runtime libovr",
     L"runtime",
     Registry::nothing,
     nullptr,
     {developerPlace + "\"runtime\"" + notAbsolute, installPlace + "key absent", systemPlace, noneFound, libovrBox}},
    {"posixPath",
     L"--runtime libovr",
     L"/opt/runtime",
     Registry::nothing,
     nullptr,
     {developerPlace + "\"/opt/runtime\"" + notAbsolute, installPlace + "key absent", systemPlace, noneFound,
      libovrBox}},
    {"emptyFolder",
     L"--runtime libovr",
     emptyFolder.c_str(),
     Registry::nothing,
     nullptr,
     {developerPlace + pattern(emptyFolder) + "\\\\" + runtimeFile + ": no such file", installPlace + "key absent",
      systemPlace, noneFound, libovrBox}},
    // Passed over as if absent, and said so.
    {"onlyTheOtherBitDepthsRuntime",
     L"--runtime libovr",
     otherBitDepthFolder.c_str(),
     Registry::nothing,
     nullptr,
     {developerPlace + pattern(otherBitDepthFolder) + "\\\\" + otherRuntimeFile + otherBitDepth,
      installPlace + "key absent", systemPlace, noneFound, libovrBox}},
    // The system's own reason, on one line.
    {"fileThatDoesNotLoad",
     L"--runtime libovr",
     notALibrary.c_str(),
     Registry::nothing,
     nullptr,
     {developerPlace + pattern(notALibrary) + "\\\\" + runtimeFile +
          ": the file did not load: [^\\r\\n]*[^ ] \\(system error 193\\)",
      installPlace + "key absent", systemPlace, noneFound, libovrBox}},
    {"installKeyWithoutBase",
     L"--runtime libovr",
     nullptr,
     Registry::installKeyWithoutBase,
     nullptr,
     {developerPlace + "not set", installPlace + "key present, value Base absent", systemPlace, noneFound, libovrBox}},
    // No folder in the value: named as the empty path it is, not taken for the
    // current directory's.
    {"installBaseEmpty",
     L"--runtime libovr",
     nullptr,
     Registry::installBaseEmpty,
     nullptr,
     {developerPlace + "not set", installPlace + "\"\"" + notAbsolute, systemPlace, noneFound, libovrBox}},
    {"installBaseWithoutData",
     L"--runtime libovr",
     nullptr,
     Registry::installBaseNoData,
     nullptr,
     {developerPlace + "not set", installPlace + "\"\"" + notAbsolute, systemPlace, noneFound, libovrBox}},
    {"installBaseNotAString",
     L"--runtime libovr",
     nullptr,
     Registry::installBaseNotString,
     nullptr,
     {developerPlace + "not set", installPlace + "value Base is not a string \\(REG_SZ\\), so passed over", systemPlace,
      noneFound, libovrBox}},
    // The runtime's own result and text, which the library's box does not show.
    {"runtimeRefusesToStart",
     L"--runtime libovr",
     scriptedRuntimeFolder.c_str(),
     Registry::nothing,
     L"refuse",
     {developerPlace + pattern(scriptedRuntimeFolder) + "\\\\" + runtimeFile + ": loads",
      "libOVR runtime's ovr_Initialize, asked again by the check: -3003; its error -3003: "
      "The service is not running \\(test\\)\\.",
      libovrBox}},
    // auto: the vendor's places, then OpenXR's, none registered in this test bed.
    {"noRuntimeOfEither",
     L"",
     nullptr,
     Registry::nothing,
     nullptr,
     {"ZARNIK_VR_RUNTIME: not set \\(auto\\)", developerPlace + "not set", noneFound, "OpenXR XR_RUNTIME_JSON: not set",
      "OpenXR ActiveRuntime \\(HKLM\\\\SOFTWARE\\\\Khronos\\\\OpenXR\\\\1, this process's view\\): key absent",
      "OpenXR instance, made again by the check: XR_ERROR_RUNTIME_UNAVAILABLE \\(-51\\) from "
      "xrEnumerateInstanceExtensionProperties",
      libovrBox}},
    // OpenXR alone: what the loader read, and the result by name.
    {"activeRuntimeNotAString",
     L"--runtime openxr",
     nullptr,
     Registry::activeRuntimeNotString,
     nullptr,
     {activeRuntimePlace + "value is not a string \\(REG_SZ\\), so passed over", openxrUnavailable, openxrBox}},
    {"manifestMissing",
     L"--runtime openxr",
     nullptr,
     Registry::activeRuntime,
     nullptr,
     {activeRuntimePlace + pattern(searchFolders) + "\\\\absent\\.json",
      "OpenXR manifest: " + pattern(searchFolders) + "\\\\absent\\.json: no such file", openxrUnavailable, openxrBox},
     L"absent.json"},
    {"manifestNotJson",
     L"--runtime openxr",
     nullptr,
     Registry::activeRuntime,
     nullptr,
     {"OpenXR manifest: " + pattern(searchFolders) +
          "\\\\manifest\\.txt: its name does not end in \\.json, so the loader passes it over",
      openxrUnavailable, openxrBox},
     L"manifest.txt"},
    {"manifestOfAnotherFormat",
     L"--runtime openxr",
     nullptr,
     Registry::activeRuntime,
     nullptr,
     {"OpenXR manifest: " + pattern(searchFolders) +
          "\\\\format-2\\.json: file_format_version \"2\\.0\\.0\" is not 1\\.0\\.0",
      openxrUnavailable, openxrBox},
     L"format-2.json"},
    {"runtimeLibraryMissing",
     L"--runtime openxr",
     nullptr,
     Registry::activeRuntime,
     nullptr,
     {"OpenXR manifest: " + pattern(searchFolders) +
          "\\\\no-library\\.json: runtime \"\", library_path \"\\./absent_runtime\\.dll\"",
      "OpenXR runtime library \\(beside the manifest\\): " + pattern(searchFolders) +
          "\\\\absent_runtime\\.dll: no such file",
      "OpenXR instance, made again by the check: XR_ERROR_[A-Z_]+ \\(-[0-9]+\\) from [a-zA-Z]+", openxrBox},
     L"no-library.json"},
    {"runtimeLibraryDoesNotLoad",
     L"--runtime openxr",
     nullptr,
     Registry::activeRuntime,
     nullptr,
     {"OpenXR runtime library \\(beside the manifest\\): " + pattern(searchFolders) + "\\\\not-a-library\\\\" +
          runtimeFile + ": the file did not load: [^\\r\\n]*[^ ] \\(system error 193\\)",
      "OpenXR instance, made again by the check: XR_ERROR_[A-Z_]+ \\(-[0-9]+\\) from [a-zA-Z]+", openxrBox},
     L"not-a-library.json"},
    // A GL step that fails for real: the system's text for it, gathered while the box waits.
    {"glStepFails",
     L"--runtime libovr",
     scriptedRuntimeFolder.c_str(),
     Registry::nothing,
     L"preset-pixel-format",
     {developerPlace + pattern(scriptedRuntimeFolder) + "\\\\" + runtimeFile + ": loads",
      "GL start-up details: the check repeated the GL window's steps \\(1080x600\\): SetPixelFormat failed\\. "
      "[^\\r\\n]*[^ ] \\(system error [1-9][0-9]*\\)",
      "ended: start-up error box \"Tarnwick\": SetPixelFormat failed\\. .*"}},
};

// The case's registry entry, made for it and gone again after.
class RegistryFor {
public:
    // Creates the key and writes the one value the case asks for. If there is nothing to write, or
    // the key cannot be created, key_ stays null and the destructor does nothing; the tests tell
    // the two apart by asking made() only when the case wants an entry.
    explicit RegistryFor(const SearchCase& c)
    {
        // The four install cases share the vendor's key; the others use OpenXR's. For
        // Registry::nothing the path is chosen too but not used.
        const bool install = c.registry == Registry::installKeyWithoutBase ||
                             c.registry == Registry::installBaseEmpty || c.registry == Registry::installBaseNoData ||
                             c.registry == Registry::installBaseNotString;
        path_ = install ? L"Software\\Oculus VR, LLC\\Oculus" : L"SOFTWARE\\Khronos\\OpenXR\\1";
        // The install key is written in the 32-bit view whatever this process's bit depth,
        // matching the "32-bit view" the report names. 0 means the process's own view, which is
        // where ActiveRuntime is looked for.
        view_ = install ? KEY_WOW64_32KEY : 0;
        if (c.registry == Registry::nothing ||
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_, 0, nullptr, 0, KEY_SET_VALUE | view_, nullptr, &key_, nullptr) !=
                ERROR_SUCCESS)
            return;
        // The number itself does not matter: it is there to give the value a type other than
        // REG_SZ.
        const DWORD number = 1;
        // Both cases pass the same empty literal and differ in the byte count: sizeof(wchar_t)
        // stores the terminator alone, 0 stores a string value with no data.
        if (c.registry == Registry::installBaseEmpty || c.registry == Registry::installBaseNoData)
            RegSetValueExW(key_, L"Base", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""),
                           c.registry == Registry::installBaseEmpty ? sizeof(wchar_t) : 0);
        if (c.registry == Registry::installBaseNotString)
            RegSetValueExW(key_, L"Base", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        if (c.registry == Registry::activeRuntimeNotString)
            RegSetValueExW(key_, L"ActiveRuntime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        if (c.registry == Registry::activeRuntime) {
            const std::wstring manifest = searchFolders + L"\\" + c.manifest;
            // Registry sizes are in bytes and include the terminator for a REG_SZ, hence size + 1
            // characters of two bytes: a path of 20 characters is stored as 42 bytes.
            RegSetValueExW(key_, L"ActiveRuntime", 0, REG_SZ, reinterpret_cast<const BYTE*>(manifest.c_str()),
                           static_cast<DWORD>((manifest.size() + 1) * sizeof(wchar_t)));
        }
    }
    // Removes the key so that later cases expecting "key absent" do not find it. The whole key
    // goes, with any values it held, so the test bed must not contain an install of its own that
    // is still wanted.
    ~RegistryFor()
    {
        if (!key_)
            return;
        // Closed before the delete, since Windows keeps a deleted key around until its last handle
        // is closed.
        RegCloseKey(key_);
        // Needs the same view as the creation; without it a 64-bit process would look for the
        // install key in the 64-bit view and leave the real one behind.
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path_, view_, 0);
    }
    bool made() const { return key_ != nullptr; }

private:
    // Points at a string literal, so it is still valid in the destructor.
    const wchar_t* path_ = nullptr;
    REGSAM view_ = 0;
    HKEY key_ = nullptr;
};

// The probe's one line in each case: the same reasons, one place after another.
std::string libovrPlaces(const std::string& developer, const std::string& install)
{
    // Puts the three places in the same order as the report but on one line, joined by "; ". Both
    // arguments are inserted as they are and must already be regex text: "not set" and "key
    // absent" give "LIBOVR_DLL_DIR: not set; install folder, ...: key absent; system folder: ...:
    // no such file".
    return "libovr: no " + runtimeFile + ": LIBOVR_DLL_DIR: " + developer +
           "; install folder, HKLM\\\\Software\\\\Oculus VR, LLC\\\\Oculus Base, 32-bit view: " + install +
           "; system folder: .*\\\\system32\\\\" + runtimeFile + ": no such file";
}
// Ends with the ActiveRuntime place and its ": ", so each entry below appends what was found
// there. XR_RUNTIME_JSON is expected to be unset, and no case sets it.
const std::string openxrPlaces = "OpenXR: no runtime: OpenXR XR_RUNTIME_JSON: not set; " + activeRuntimePlace;
// Only the folder is escaped here. The file name is taken as regex text, so callers write its dot
// as \\. themselves.
std::string manifestIn(const char* file) { return pattern(searchFolders) + "\\\\" + file; }
const std::string scriptedRuntime = "found: libovr, runtime " + pattern(scriptedRuntimeFolder) + "\\\\" + runtimeFile;

// Keyed by SearchCase::name and looked up with at(), which throws for a case without an entry. The
// first word also decides the exit status the probe test expects: "found:" means 0, anything else
// 1.
const std::map<std::string, std::string> probeLines = {
    {"variableUnset", "none: " + libovrPlaces("not set", "key absent")},
    {"relativeFolder", "none: " + libovrPlaces("\"runtime\"" + notAbsolute, "key absent")},
    {"posixPath", "none: " + libovrPlaces("\"/opt/runtime\"" + notAbsolute, "key absent")},
    {"emptyFolder",
     "none: " + libovrPlaces(pattern(emptyFolder) + "\\\\" + runtimeFile + ": no such file", "key absent")},
    {"onlyTheOtherBitDepthsRuntime",
     "none: " + libovrPlaces(pattern(otherBitDepthFolder) + "\\\\" + otherRuntimeFile + otherBitDepth, "key absent")},
    {"fileThatDoesNotLoad", "none: " + libovrPlaces(pattern(notALibrary) + "\\\\" + runtimeFile +
                                                        ": the file did not load: .*\\(system error 193\\)",
                                                    "key absent")},
    {"installKeyWithoutBase", "none: " + libovrPlaces("not set", "key present, value Base absent")},
    {"installBaseEmpty", "none: " + libovrPlaces("not set", "\"\"" + notAbsolute)},
    {"installBaseWithoutData", "none: " + libovrPlaces("not set", "\"\"" + notAbsolute)},
    {"installBaseNotAString",
     "none: " + libovrPlaces("not set", "value Base is not a string \\(REG_SZ\\), so passed over")},
    // The probe starts no runtime: one that would refuse is found all the same.
    {"runtimeRefusesToStart", scriptedRuntime},
    {"noRuntimeOfEither", "none: " + libovrPlaces("not set", "key absent") + " \\| " + openxrPlaces + "key absent"},
    {"activeRuntimeNotAString", "none: " + openxrPlaces + "value is not a string \\(REG_SZ\\), so passed over"},
    {"manifestMissing", "none: " + openxrPlaces + manifestIn("absent\\.json") +
                            "; OpenXR manifest: " + manifestIn("absent\\.json") + ": no such file"},
    {"manifestNotJson", "none: " + openxrPlaces + manifestIn("manifest\\.txt") +
                            "; OpenXR manifest: " + manifestIn("manifest\\.txt") +
                            ": its name does not end in \\.json, so the loader passes it over"},
    {"manifestOfAnotherFormat", "none: " + openxrPlaces + manifestIn("format-2\\.json") +
                                    "; OpenXR manifest: " + manifestIn("format-2\\.json") +
                                    ": file_format_version \"2\\.0\\.0\" is not 1\\.0\\.0"},
    {"runtimeLibraryMissing", "none: " + openxrPlaces + manifestIn("no-library\\.json") + "; OpenXR manifest: .*" +
                                  "; OpenXR runtime library \\(beside the manifest\\): " +
                                  manifestIn("absent_runtime\\.dll") + ": no such file"},
    {"runtimeLibraryDoesNotLoad", "none: " + openxrPlaces + manifestIn("not-a-library\\.json") +
                                      "; OpenXR manifest: .*; OpenXR runtime library \\(beside the manifest\\): .*"
                                      ": the file did not load: .*\\(system error 193\\)"},
    {"glStepFails", scriptedRuntime},
};

class CheckSearchReport : public ::testing::TestWithParam<SearchCase> { };

// The name generator's result becomes part of the test's name, where GoogleTest accepts no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(InAChildProcess, CheckSearchReport, ::testing::ValuesIn(searchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// Sets up the registry and environment of the case, runs the check to its end, then walks through
// the report once, looking for the expected lines in order.
TEST_P(CheckSearchReport, listsEveryPlaceInOrderWithWhyItWasPassedOver)
{
    const SearchCase& c = GetParam();
    // Must live until the child has ended, because the child reads the key; leaving the test's
    // scope removes it, also after a failed ASSERT.
    const RegistryFor registry(c);
    if (c.registry != Registry::nothing)
        ASSERT_TRUE(registry.made());
    // The child's PATH is cut down to the Windows folders, so that DLLs in other folders of this
    // process's PATH do not influence what it loads.
    std::vector<std::wstring> with = {L"PATH=C:\\windows\\system32;C:\\windows"};
    if (c.libovrDir)
        with.push_back(std::wstring(L"LIBOVR_DLL_DIR=") + c.libovrDir);
    if (c.testRuntime)
        with.push_back(std::wstring(L"ZARNIK_TEST_RUNTIME=") + c.testRuntime);
    // ZARNIK_VR_RUNTIME is among the names but has no entry in "with": noRuntimeOfEither relies on
    // the report calling it not set.
    const CheckRun run =
        runCheck(checkProgram, c.arguments,
                 childEnvironment({L"PATH", L"LIBOVR_DLL_DIR", L"ZARNIK_VR_RUNTIME", L"ZARNIK_TEST_RUNTIME"}, with));
    // Asserted before the status and the report are judged, as neither says anything useful about
    // a check that did not end by itself.
    ASSERT_TRUE(run.exited) << run.report;
    // The exit code is unsigned, so -1 arrives as 0xFFFFFFFF and needs the cast to compare equal.
    EXPECT_EQ(run.status, static_cast<DWORD>(-1)) << run.report;
    EXPECT_TRUE(inCrlf(run.report)) << "the report is a Windows text file: every line ends in CRLF";

    const std::vector<std::string> lines = linesOf(run.report);
    // The first report line not yet used up. It only moves forward across all the expected lines,
    // and that is what enforces their order.
    size_t next = 0;
    for (const std::string& expected : c.lines) {
        const std::regex pattern(expected);
        // Skips lines that do not match as a whole. With report lines A, B, C and expected A, C, A
        // is taken at 0, B is skipped and C is taken at 2. The bound is tested first so that
        // lines[next] stays in range.
        while (next < lines.size() && !std::regex_match(lines[next], pattern))
            ++next;
        // Fatal, because a line that was not found has used up the rest of the report and every
        // later line would fail as well.
        ASSERT_LT(next, lines.size()) << "no line, after the ones before it, matches: " << expected << "\nreport:\n"
                                      << run.report;
        // Steps past the matched line, so that one report line cannot satisfy two expected ones.
        ++next;
    }
}

// Runs the same cases with --probe in front of the arguments and compares the console output, the
// exit status and the absence of a report. runtimeRefusesToStart and glStepFails expect plain
// "found" here, since both fail only after a runtime has been located.
TEST_P(CheckSearchReport, probeAnswersInOneLineWithoutStartingARuntime)
{
    const SearchCase& c = GetParam();
    const RegistryFor registry(c);
    if (c.registry != Registry::nothing)
        ASSERT_TRUE(registry.made());
    std::vector<std::wstring> with = {L"PATH=C:\\windows\\system32;C:\\windows"};
    if (c.libovrDir)
        with.push_back(std::wstring(L"LIBOVR_DLL_DIR=") + c.libovrDir);
    if (c.testRuntime)
        with.push_back(std::wstring(L"ZARNIK_TEST_RUNTIME=") + c.testRuntime);
    const std::wstring arguments = std::wstring(L"--probe ") + c.arguments;
    // The time is printed for the log and not checked against a limit.
    const auto start = std::chrono::steady_clock::now();
    const CheckRun run =
        runCheck(checkProgram, arguments.c_str(),
                 childEnvironment({L"PATH", L"LIBOVR_DLL_DIR", L"ZARNIK_VR_RUNTIME", L"ZARNIK_TEST_RUNTIME"}, with));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("probe: %.2f s\n", seconds);
    ASSERT_TRUE(run.exited) << run.console;
    const std::string& expected = probeLines.at(c.name);
    // rfind with position 0 can match only at the start of the string, which makes it a "starts
    // with" test.
    EXPECT_EQ(run.status, expected.rfind("found:", 0) == 0 ? 0u : 1u) << run.console;
    // The whole output has to match, with one line end at its close. In this regex grammar "."
    // does not match a line break, so a .* in the pattern cannot hide a second line.
    EXPECT_TRUE(std::regex_match(run.console, std::regex(expected + "\r?\n")))
        << "expected: " << expected << "\nprobe: " << run.console;
    // No report: the probe is no check run.
    EXPECT_EQ(run.report, "") << run.report;
}

// Covers the two steps behind the report's manifest lines: reading the JSON text into a library
// path or a problem, then turning that path into what is handed to the system's loader.
TEST(RuntimeManifest, isReadAsTheLoaderReadsIt)
{
    // A manifest that can be used has an empty problem and a libraryPath; one that cannot has the
    // problem's text and an empty libraryPath.
    struct Case {
        const char* text;
        const char* problem;
        const char* libraryPath;
    };
    const Case cases[] = {
        {R"({"file_format_version": "1.0.0", "runtime": {"name": "R", "library_path": "./r\u0041.dll"}})", "",
         "./rA.dll"},
        {R"({"file_format_version": "1.0.0", "runtime": {"library_path": "C:\\rt\\r.dll"}, "x": [1, true, null]})", "",
         "C:\\rt\\r.dll"},
        {R"({"file_format_version": "1.0.0", "runtime": {"library_path": "r.dll"},})", "not valid JSON (at byte 70)",
         ""},
        {R"({"runtime": {"library_path": "r.dll"}})", "no \"file_format_version\" string", ""},
        {R"({"file_format_version": "1.1.0", "runtime": {"library_path": "r.dll"}})",
         "file_format_version \"1.1.0\" is not 1.0.0", ""},
        {R"({"file_format_version": "1.0.0", "runtime": {"library_path": 7}})",
         "no \"runtime\" with a \"library_path\" string", ""},
        {"", "not valid JSON (at byte 0)", ""},
    };
    for (const Case& c : cases) {
        const openxr::ManifestReading reading = openxr::parseRuntimeManifest(c.text);
        EXPECT_EQ(reading.problem, c.problem) << c.text;
        EXPECT_EQ(reading.libraryPath, c.libraryPath) << c.text;
    }
    // A bare name is the system's DLL search's; a path with a separator is taken
    // beside the manifest unless it is absolute.
    EXPECT_EQ(openxr::runtimeLibraryPath(L"C:\\m\\rt.json", "rt.dll"), L"rt.dll");
    // The path is joined to the manifest's folder as written: "./" and the forward slashes stay.
    // The report's line for no-library.json, in contrast, is expected without the "./".
    EXPECT_EQ(openxr::runtimeLibraryPath(L"C:\\m\\rt.json", "./bin/rt.dll"), L"C:\\m\\./bin/rt.dll");
    // An absolute path is kept as it is, and the manifest's folder plays no part.
    EXPECT_EQ(openxr::runtimeLibraryPath(L"C:\\m\\rt.json", "D:\\rt.dll"), L"D:\\rt.dll");
}

} // namespace
