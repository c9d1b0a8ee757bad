// The COM layer's registry scripts on the real registry, under a scratch key
// of the current user: creating and removing keys and values, the NoRemove,
// ForceRemove and Delete modifiers, replacements, per-user classes, and scripts
// that do not parse.
#include <shlwapi.h>

#include <string>

#include <gtest/gtest.h>

#include "classlib/com/com_registrar.h"

namespace {

// SetUp and TearDown delete this key under HKEY_CURRENT_USER, so each test starts without it and
// leaves nothing behind.
const wchar_t SCRATCH[] = L"Software\\VantriComTest";

class ComRegistrarTest : public ::testing::Test {
protected:
    void SetUp() override { SHDeleteKeyW(HKEY_CURRENT_USER, SCRATCH); }
    void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, SCRATCH); }

    // Replacements map %NAME% to "it's" and %ID% to "{1234}"; reg false unregisters, and perUser
    // maps HKCR to HKCU\Software\Classes, as PerUserClassesRoot checks.
    HRESULT Run(const std::string& script, bool reg, bool perUser = false)
    {
        ComReplacement replacements[] = {{L"NAME", L"it's"}, {L"ID", L"{1234}"}};
        return ComRegistryScriptRun(script.c_str(), (int)script.size(), replacements, 2, reg, perUser);
    }

    static std::wstring Value(HKEY root, const std::wstring& key, const wchar_t* name)
    {
        // RegGetValueW measures the buffer in bytes; any failure, a value that is not REG_SZ or
        // too long included, reads as "<missing>", and a NULL name reads the default value.
        wchar_t data[512];
        DWORD size = sizeof(data);
        if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, NULL, data, &size) != ERROR_SUCCESS)
            return L"<missing>";
        return data;
    }
    static std::wstring Value(const wchar_t* key, const wchar_t* name = NULL)
    {
        return Value(HKEY_CURRENT_USER, std::wstring(SCRATCH) + key, name);
    }
    static bool Exists(const wchar_t* key)
    {
        HKEY opened;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(SCRATCH) + key).c_str(), 0, KEY_READ, &opened) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(opened);
        return true;
    }
};

// The script exercises the syntax: %% gives one percent sign, '' gives one quote, val names a
// value on the enclosing key, d writes a DWORD, and a name without "=" creates an empty key.
const char SCRIPT[] =
    "HKCU\n"
    "{\n"
    "    NoRemove Software\n"
    "    {\n"
    "        NoRemove VantriComTest\n"
    "        {\n"
    "            val Kept = s 'stays'\n"
    "            '%ID%' = s '%NAME% 100%%'\n"
    "            {\n"
    "                Sub = s 'a ''quoted'' text'\n"
    "                {\n"
    "                    val Number = d '131473'\n"
    "                }\n"
    "                Bare\n"
    "            }\n"
    "            NoRemove Shared\n"
    "            {\n"
    "                Mine = s 'x'\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

}  // namespace

TEST_F(ComRegistrarTest, RegistersKeysValuesAndReplacements)
{
    ASSERT_EQ(S_OK, Run(SCRIPT, true));
    // The default value "%NAME% 100%%" becomes "it's" plus " 100%" after replacement.
    EXPECT_EQ(L"it's 100%", Value(L"\\{1234}"));
    EXPECT_EQ(L"a 'quoted' text", Value(L"\\{1234}\\Sub"));
    EXPECT_TRUE(Exists(L"\\{1234}\\Bare"));
    EXPECT_EQ(L"stays", Value(L"", L"Kept"));
    DWORD number = 0, size = sizeof(number);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, (std::wstring(SCRATCH) + L"\\{1234}\\Sub").c_str(),
                                          L"Number", RRF_RT_REG_DWORD, NULL, &number, &size));
    EXPECT_EQ(131473u, number);
}

TEST_F(ComRegistrarTest, UnregisterKeepsNoRemoveKeysAndDeletesTheRest)
{
    ASSERT_EQ(S_OK, Run(SCRIPT, true));
    // Other is created outside the script under the NoRemove key Shared, to show that
    // unregistering removes only what the script names.
    HKEY extra;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CURRENT_USER, (std::wstring(SCRATCH) + L"\\Shared\\Other").c_str(),
                                           &extra));
    RegCloseKey(extra);

    ASSERT_EQ(S_OK, Run(SCRIPT, false));
    // The scratch key itself is NoRemove and survives, but its value Kept, named with val, is
    // deleted.
    EXPECT_TRUE(Exists(L""));
    EXPECT_FALSE(Exists(L"\\{1234}"));
    EXPECT_EQ(L"<missing>", Value(L"", L"Kept"));
    EXPECT_TRUE(Exists(L"\\Shared\\Other"));
    EXPECT_FALSE(Exists(L"\\Shared\\Mine"));
    // Removing what is already gone is no failure.
    EXPECT_EQ(S_OK, Run(SCRIPT, false));
}

TEST_F(ComRegistrarTest, ForceRemoveAndDeleteClearOldContent)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CURRENT_USER, (std::wstring(SCRATCH) + L"\\Forced\\Stale").c_str(), &key));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CURRENT_USER, (std::wstring(SCRATCH) + L"\\Gone\\Deep").c_str(), &key));
    RegCloseKey(key);
    // ForceRemove deletes Forced with its subkey Stale before re-creating it; Delete removes Gone
    // and its subkey Deep even while registering.
    const char script[] = "HKCU { NoRemove Software { NoRemove VantriComTest {"
                          " ForceRemove Forced = s 'new' { Fresh }"
                          " Delete Gone } } }";
    ASSERT_EQ(S_OK, Run(script, true));
    EXPECT_EQ(L"new", Value(L"\\Forced"));
    EXPECT_TRUE(Exists(L"\\Forced\\Fresh"));
    EXPECT_FALSE(Exists(L"\\Forced\\Stale"));
    EXPECT_FALSE(Exists(L"\\Gone"));
}

TEST_F(ComRegistrarTest, PerUserClassesRoot)
{
    const char script[] = "HKCR { NoRemove 'VantriComTest.Class' { val Probe = s '%ID%' } }";
    ASSERT_EQ(S_OK, Run(script, true, true));
    EXPECT_EQ(L"{1234}", Value(HKEY_CURRENT_USER, L"Software\\Classes\\VantriComTest.Class", L"Probe"));
    ASSERT_EQ(S_OK, Run(script, false, true));
    EXPECT_EQ(L"<missing>", Value(HKEY_CURRENT_USER, L"Software\\Classes\\VantriComTest.Class", L"Probe"));
    // TearDown clears only the scratch key, so this key under Software\Classes is removed here.
    SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Classes\\VantriComTest.Class");
}

TEST_F(ComRegistrarTest, BrokenScriptsFailAndWriteNothingAfterTheFault)
{
    // In order: an unclosed quote, an unknown type x, an unknown replacement, val without a name,
    // an unknown root, missing closing braces, and a key with no braces after the root.
    const char* broken[] = {
        "HKCU { NoRemove Software { VantriComTest = s 'unclosed } }",
        "HKCU { NoRemove Software { VantriComTest = x 'bad type' } }",
        "HKCU { NoRemove Software { VantriComTest = s '%UNKNOWN%' } }",
        "HKCU { NoRemove Software { val = s 'no name' } }",
        "HKZZ { Key }",
        "HKCU { NoRemove Software {",
        "HKCU Key",
    };
    for (const char* script : broken) {
        SCOPED_TRACE(script);
        EXPECT_EQ(E_FAIL, Run(script, true));
        // Deleting the key on each pass keeps the cases independent, so every script is checked
        // from an empty start.
        EXPECT_FALSE(Exists(L"")) << "nothing of a broken line is written";
        SHDeleteKeyW(HKEY_CURRENT_USER, SCRATCH);
    }
    // An empty script is valid and writes nothing, while a NULL script is rejected as an invalid
    // argument.
    EXPECT_EQ(S_OK, Run("", true));
    EXPECT_EQ(E_INVALIDARG, ComRegistryScriptRun(NULL, 0, NULL, 0, true, false));
}
