/*
 * system_library_test.cpp - system libraries come from the system folder,
 * whatever lies beside the program under the same name.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "classlib/com/system_library.h"

namespace {

// Returns the system folder with no trailing backslash. It takes the length that
// GetSystemDirectoryW reports, so no unused buffer characters end up in the string.
std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH];
    UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length);
}

// Returns the folder of the running executable: its full module path cut at the last backslash.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(NULL, path, MAX_PATH);
    std::wstring program(path, length);
    return program.substr(0, program.find_last_of(L'\\'));
}

// Returns the folder of the file a loaded module came from, or an empty string when the path has
// no backslash. The tests use it to see where SystemLibraryLoad found its library.
std::wstring FolderOf(HMODULE module)
{
    wchar_t path[MAX_PATH];
    DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring file(path, length);
    size_t slash = file.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

TEST(SystemLibrary, PathIsTheSystemFolderOrNothing)
{
    // Each case gives a name, a buffer capacity in characters and whether a path is expected.
    // NULL, empty, parent-relative, slash-separated and drive-relative names are all refused, and
    // so is a capacity of four, which cannot hold a folder plus a name.
    struct Case {
        const wchar_t* name;
        size_t capacity;
        bool made;
    } cases[] = {
        {L"riched20.dll", MAX_PATH, true},  {NULL, MAX_PATH, false},         {L"", MAX_PATH, false},
        {L"..\\x.dll", MAX_PATH, false},    {L"sub/x.dll", MAX_PATH, false}, {L"c:x.dll", MAX_PATH, false},
        {L"riched20.dll", 4, false},
    };
    for (const Case& c : cases) {
        // The buffer starts with non-empty text, so each refused case shows that SystemLibraryPath
        // writes an empty string rather than leaving the buffer as it was.
        wchar_t path[MAX_PATH] = L"unchanged";
        BOOL made = SystemLibraryPath(c.name, path, c.capacity);
        EXPECT_EQ(c.made, made != FALSE) << (c.name != NULL ? c.name : L"(null)");
        if (c.made)
            EXPECT_EQ(SystemFolder() + L"\\" + c.name, std::wstring(path));
        else
            EXPECT_STREQ(L"", path);
    }
}

TEST(SystemLibrary, AFileOfTheNameBesideTheProgramIsNotLoaded)
{
    // A file of a system library's name (one this program never loads
    // otherwise) beside the program, as someone could leave it there.
    const wchar_t* name = L"riched32.dll";
    std::wstring planted = ProgramFolder() + L"\\" + name;
    // The file of that name is planted beside the program before the load, so a search that looked
    // in the program folder first would find it.
    HANDLE file = ::CreateFileW(planted.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    static const char kNotALibrary[] = "MZ left here by someone else";
    DWORD written = 0;
    ::WriteFile(file, kNotALibrary, sizeof(kNotALibrary), &written, NULL);
    ::CloseHandle(file);

    HMODULE module = SystemLibraryLoad(name);
    // The folder is read before FreeLibrary, while the handle still names the loaded module.
    std::wstring folder = module != NULL ? FolderOf(module) : std::wstring();
    if (module != NULL)
        ::FreeLibrary(module);
    ::DeleteFileW(planted.c_str());
    // The load is checked only after the planted file is deleted, so a failing run does not leave
    // the file behind.
    ASSERT_NE(nullptr, module) << ::GetLastError();
    EXPECT_EQ(0, _wcsicmp(SystemFolder().c_str(), folder.c_str())) << folder;
}

TEST(SystemLibrary, NoLibraryOfThatNameOrNoBareName)
{
    const wchar_t* names[] = {L"vantri-no-such-library.dll", L"..\\riched20.dll", L""};
    for (const wchar_t* name : names) {
        ::SetLastError(0);
        // The last error is cleared first, so the check that follows shows that each refused load
        // sets an error code of its own.
        EXPECT_EQ(nullptr, SystemLibraryLoad(name)) << name;
        EXPECT_NE(0u, ::GetLastError()) << name;
    }
}

} // namespace
