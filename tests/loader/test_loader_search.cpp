// Where the runtime library is looked for, one place arrangement per row: the
// developer's LIBOVR_DLL_DIR, the vendor's install key, the system folder, in that
// order; never the current directory or the program's own folder, which hold a
// planted copy in every row. Each row runs the search in a child process with its
// own environment and current directory. This program has a Wine prefix of its
// own: it writes the install key and the system folder.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_environment.h"
#include "platform/libovr/hmd_runtime.h"

namespace {

const wchar_t installKey[] = L"Software\\Oculus VR, LLC\\Oculus";

enum class Variable { Unset, DeveloperFolder, EmptyFolder, RelativeFolder, RootedFolder, HelperFolder };
enum class Key { Absent, WithoutBase, BaseToInstallFolder, BaseToMissingFolder, BaseWithoutTerminator };
enum class Found { None, DeveloperFolder, InstallFolder, SystemFolder, HelperFolder };

struct SearchCase {
    const char* name;
    Variable variable;
    Key key;
    bool inSystemFolder;
    Found found;
};

const SearchCase searchCases[] = {
    {"developerFolderWinsOverTheInstallFolder", Variable::DeveloperFolder, Key::BaseToInstallFolder, true,
     Found::DeveloperFolder},
    {"installFolderWhenTheVariableIsUnset", Variable::Unset, Key::BaseToInstallFolder, true, Found::InstallFolder},
    {"developerFolderWithoutARuntimeGoesOnToTheInstallFolder", Variable::EmptyFolder, Key::BaseToInstallFolder, true,
     Found::InstallFolder},
    {"keyWithoutBaseGoesOnToTheSystemFolder", Variable::Unset, Key::WithoutBase, true, Found::SystemFolder},
    {"baseNamingAMissingFolderGoesOnToTheSystemFolder", Variable::Unset, Key::BaseToMissingFolder, true,
     Found::SystemFolder},
    // "dev" below the current directory holds a copy too: it must not count.
    {"relativeDeveloperFolderIsNotTaken", Variable::RelativeFolder, Key::Absent, true, Found::SystemFolder},
    {"copiesInTheCurrentDirectoryAndBesideTheProgramAreNeverLoaded", Variable::Unset, Key::Absent, false, Found::None},
    // "\dev" is rooted but names no drive: it would be the folder of that name at the
    // root of the current drive, which holds a copy too.
    {"rootedFolderWithoutADriveIsNotTaken", Variable::RootedFolder, Key::Absent, true, Found::SystemFolder},
    // A value the installer wrote without its terminating NUL is still the folder.
    {"baseWithoutItsTerminatorNamesTheInstallFolder", Variable::Unset, Key::BaseWithoutTerminator, true,
     Found::InstallFolder},
    // The program's folder and the current directory hold a decoy of that helper.
    {"runtimesHelperComesFromTheRuntimesOwnFolder", Variable::HelperFolder, Key::Absent, true, Found::HelperFolder},
};

std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

std::wstring thisProgramsFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return folderOf(path);
}

std::wstring lowered(std::wstring text)
{
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

class RuntimeSearch : public ::testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"zarnik_search_" + std::to_wstring(GetCurrentProcessId());
        // A runtime-shaped library: which copy was loaded is read from its path.
        runtime = thisProgramsFolder() + L"\\partialruntime\\" + OVR_RUNTIME_LIBRARY_NAME;
        ASSERT_NE(GetFileAttributesW(runtime.c_str()), INVALID_FILE_ATTRIBUTES);
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        systemCopy = std::wstring(system) + L"\\" + OVR_RUNTIME_LIBRARY_NAME;

        for (const wchar_t* folder :
             {L"", L"\\dev", L"\\empty", L"\\install", L"\\install\\Support", L"\\install\\Support\\oculus-runtime",
              L"\\cwd", L"\\cwd\\dev", L"\\program", L"\\helperdev"})
            makeFolder(root + folder);
        rootedFolder = root.substr(0, 2) + L"\\dev";
        makeFolder(rootedFolder);
        copyRuntimeTo(rootedFolder);
        const std::wstring helperRuntime = thisProgramsFolder() + L"\\helperruntime\\";
        copyFile(helperRuntime + OVR_RUNTIME_LIBRARY_NAME, root + L"\\helperdev\\" + OVR_RUNTIME_LIBRARY_NAME);
        for (const wchar_t* folder : {L"\\helperdev", L"\\program", L"\\cwd"})
            copyFile(helperRuntime + helperName, root + folder + L"\\" + helperName);
        copyRuntimeTo(root + L"\\dev");
        copyRuntimeTo(root + L"\\install\\Support\\oculus-runtime");
        copyRuntimeTo(root + L"\\cwd");
        copyRuntimeTo(root + L"\\cwd\\dev");
        copyRuntimeTo(root + L"\\program");
        child = root + L"\\program\\loader_search_child.exe";
        ASSERT_TRUE(CopyFileW((thisProgramsFolder() + L"\\loader_search_child.exe").c_str(), child.c_str(), FALSE));
    }

    void TearDown() override
    {
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, installKey, KEY_WOW64_32KEY, 0);
        DeleteFileW(systemCopy.c_str());
        for (const std::wstring& file : made)
            DeleteFileW(file.c_str());
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
            RemoveDirectoryW(folder->c_str());
    }

    void makeFolder(const std::wstring& folder)
    {
        CreateDirectoryW(folder.c_str(), nullptr);
        folders.push_back(folder);
    }

    void copyFile(const std::wstring& from, const std::wstring& to)
    {
        ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE));
        made.push_back(to);
    }

    void copyRuntimeTo(const std::wstring& folder)
    {
        const std::wstring copy = folder + L"\\" + OVR_RUNTIME_LIBRARY_NAME;
        ASSERT_TRUE(CopyFileW(runtime.c_str(), copy.c_str(), FALSE));
        made.push_back(copy);
    }

    void writeKey(Key key)
    {
        if (key == Key::Absent)
            return;
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, installKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        // The installer's Base ends in a separator; the missing one shows it need not.
        const std::wstring base = key == Key::BaseToInstallFolder || key == Key::BaseWithoutTerminator
                                      ? root + L"\\install\\"
                                  : key == Key::BaseToMissingFolder ? root + L"\\nowhere"
                                                                    : std::wstring();
        // Without its NUL, and with no NUL after it either: the registry, like NT's,
        // counts a NUL that follows the value as its own.
        const bool unterminated = key == Key::BaseWithoutTerminator;
        const std::wstring stored = unterminated ? base + L"x" : base;
        const size_t characters = base.size() + (unterminated ? 0 : 1);
        if (!base.empty())
            RegSetValueExW(handle, L"Base", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.c_str()),
                           static_cast<DWORD>(characters * sizeof(wchar_t)));
        RegCloseKey(handle);
    }

    // This environment without LIBOVR_DLL_DIR, plus the row's value of it.
    std::vector<wchar_t> environmentWith(Variable variable)
    {
        const std::wstring value = variable == Variable::DeveloperFolder  ? root + L"\\dev"
                                   : variable == Variable::EmptyFolder    ? root + L"\\empty"
                                   : variable == Variable::RelativeFolder ? L"dev"
                                   : variable == Variable::RootedFolder   ? L"\\dev"
                                   : variable == Variable::HelperFolder   ? root + L"\\helperdev"
                                                                          : std::wstring();
        std::vector<std::wstring> with;
        if (!value.empty())
            with.push_back(L"LIBOVR_DLL_DIR=" + value);
        return childEnvironment({L"LIBOVR_DLL_DIR"}, with);
    }

    // The path the child loaded, or "none"; the path of the runtime's helper in helper.
    std::wstring search(Variable variable)
    {
        const std::wstring resultFile = root + L"\\result.txt";
        made.push_back(resultFile);
        std::wstring commandLine = L"\"" + child + L"\" \"" + resultFile + L"\"";
        std::vector<wchar_t> environment = environmentWith(variable);
        const std::wstring currentDirectory = root + L"\\cwd";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(child.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                            environment.data(), currentDirectory.c_str(), &startup, &process))
            return L"(not started)";
        const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
        if (!ended)
            TerminateProcess(process.hProcess, 3);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (!ended)
            return L"(hung)";
        wchar_t text[MAX_PATH] = {};
        FILE* file = _wfopen(resultFile.c_str(), L"r");
        if (!file)
            return L"(no result)";
        fgetws(text, MAX_PATH, file);
        wchar_t helperText[MAX_PATH] = {};
        fgetws(helperText, MAX_PATH, file);
        fclose(file);
        helper = helperText;
        std::wstring loaded = text;
        if (!loaded.empty() && loaded.back() == L'\n')
            loaded.pop_back();
        return loaded;
    }

    std::wstring expected(Found found) const
    {
        switch (found) {
        case Found::DeveloperFolder:
            return root + L"\\dev\\" + OVR_RUNTIME_LIBRARY_NAME;
        case Found::HelperFolder:
            return root + L"\\helperdev\\" + OVR_RUNTIME_LIBRARY_NAME;
        case Found::InstallFolder:
            return root + L"\\install\\Support\\oculus-runtime\\" + OVR_RUNTIME_LIBRARY_NAME;
        case Found::SystemFolder:
            return systemCopy;
        case Found::None:
            break;
        }
        return L"none";
    }

    static constexpr const wchar_t* helperName = L"zarnik_search_helper.dll";
    std::wstring root, runtime, systemCopy, child, rootedFolder, helper;
    std::vector<std::wstring> folders, made;
};

INSTANTIATE_TEST_SUITE_P(Places, RuntimeSearch, ::testing::ValuesIn(searchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_P(RuntimeSearch, loadsTheFirstRuntimeFoundByItsFullPath)
{
    const SearchCase& row = GetParam();
    writeKey(row.key);
    if (row.inSystemFolder) {
        ASSERT_TRUE(CopyFileW(runtime.c_str(), systemCopy.c_str(), FALSE));
    }
    const std::wstring loaded = search(row.variable);
    EXPECT_EQ(lowered(loaded), lowered(expected(row.found))) << "loaded: " << std::string(loaded.begin(), loaded.end());
    if (row.found == Found::HelperFolder)
        EXPECT_EQ(lowered(helper), lowered(root + L"\\helperdev\\" + helperName))
            << "helper: " << std::string(helper.begin(), helper.end());
}

} // namespace
