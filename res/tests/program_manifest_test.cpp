/*
 * The application manifest each shipped program carries, read from the
 * built program's resources: the Windows versions it names, common controls
 * 6, no DPI awareness, and no execution level.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include <tinyxml.h>

#include "res/tests/res_test_support.h"

namespace {

using vt_res_test::Narrow;
using vt_res_test::ProgramFolder;

// The manifest resource (type 24, id 1 for a program, 2 for a library) of
// a built program; "" when it has none.
std::string ManifestOf(const std::wstring& path, int id)
{
    // Loading as a data file and image resource maps the module's resources without running its
    // code, so a library is read the same way as a program.
    HMODULE module = ::LoadLibraryExW(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == NULL)
        return std::string();
    std::string text;
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(24));
    // Each step runs only when the one before it succeeded, so a missing resource or a file that
    // does not load gives the empty text that the caller's first assertion rejects.
    HGLOBAL loaded = found != NULL ? ::LoadResource(module, found) : NULL;
    const char* bytes = loaded != NULL ? (const char*)::LockResource(loaded) : NULL;
    if (bytes != NULL)
        text.assign(bytes, ::SizeofResource(module, found));
    ::FreeLibrary(module);
    return text;
}

// The shipped programs' folder (VT_PROGRAMS_FROM_TESTS: from this program's).
std::wstring ProgramsFolder()
{
    std::wstring folder = ProgramFolder() + L"\\";
    // The configured relative path uses forward slashes; each becomes a backslash, and every other
    // character is widened one byte to one wide character.
    for (const char* c = VT_PROGRAMS_FROM_TESTS; *c != 0; c++)
        folder += *c == '/' ? L'\\' : (wchar_t)*c;
    return folder;
}

// The elements named name anywhere below element.
void Collect(const TiXmlElement* element, const char* name, std::vector<const TiXmlElement*>* out)
{
    // The search is depth-first in document order: a match is recorded before its own descendants
    // are searched, and the element passed in is never compared itself.
    for (const TiXmlElement* child = element->FirstChildElement(); child != NULL; child = child->NextSiblingElement()) {
        if (child->ValueStr() == name)
            out->push_back(child);
        Collect(child, name, out);
    }
}

std::vector<const TiXmlElement*> All(const TiXmlDocument& document, const char* name)
{
    std::vector<const TiXmlElement*> found;
    // A document that failed to parse or is empty has no root, which gives an empty list.
    if (document.RootElement() != NULL)
        Collect(document.RootElement(), name, &found);
    return found;
}

std::string Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    // A missing attribute and an empty one both become "", so a check expecting a value fails
    // either way with a readable message.
    return value != NULL ? value : "";
}

TEST(ProgramManifestTest, EachProgramCarriesItsManifest)
{
    const struct {
        const wchar_t* file;
        int id;
        const char* name;
    } programs[] = {
        {L"VantriClient.exe", 1, "Vantri.VantriClient"},
        {L"VTRActive.exe", 1, "Vantri.VTRActive"},
        {L"Blinkface.dll", 2, "Vantri.Blinkface"},
    };
    // Windows 7, 8, 8.1, and 10 and 11.
    const std::set<std::string> windows = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
    // Every program gets the same checks; a failed ASSERT ends the whole test at that program,
    // while a failed EXPECT lets the remaining checks run.
    for (const auto& program : programs) {
        std::wstring path = ProgramsFolder() + L"\\" + program.file;
        SCOPED_TRACE(Narrow(path));
        std::string text = ManifestOf(path, program.id);
        ASSERT_FALSE(text.empty());
        TiXmlDocument document;
        document.Parse(text.c_str());
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        const TiXmlElement* root = document.RootElement();
        ASSERT_EQ("assembly", root->ValueStr());
        EXPECT_EQ("urn:schemas-microsoft-com:asm.v1", Attribute(root, "xmlns"));
        const TiXmlElement* identity = root->FirstChildElement("assemblyIdentity");
        ASSERT_NE(nullptr, identity);
        EXPECT_EQ(program.name, Attribute(identity, "name"));

        std::vector<const TiXmlElement*> controls;
        // Every assemblyIdentity in the document is searched, including the program's own, so
        // exactly one may name common controls; its parent check then places it inside a
        // dependentAssembly.
        for (const TiXmlElement* e : All(document, "assemblyIdentity"))
            if (Attribute(e, "name") == "Microsoft.Windows.Common-Controls")
                controls.push_back(e);
        ASSERT_EQ(1u, controls.size());
        EXPECT_EQ("6.0.0.0", Attribute(controls[0], "version"));
        EXPECT_EQ("6595b64144ccf1df", Attribute(controls[0], "publicKeyToken"));
        EXPECT_EQ("dependentAssembly", controls[0]->Parent()->ValueStr());

        std::set<std::string> named;
        // Collecting into a set means a repeated Id collapses, and the comparison demands the same
        // four Ids with none missing and none extra.
        for (const TiXmlElement* e : All(document, "supportedOS"))
            named.insert(Attribute(e, "Id"));
        EXPECT_EQ(windows, named);

        std::vector<const TiXmlElement*> dpi = All(document, "dpiAware");
        ASSERT_EQ(1u, dpi.size());
        // The text must be exactly "false" and the element must carry the 2005 WindowsSettings
        // namespace; a dpiAwareness element of any value fails separately.
        EXPECT_STREQ("false", dpi[0]->GetText());
        EXPECT_EQ("http://schemas.microsoft.com/SMI/2005/WindowsSettings", Attribute(dpi[0], "xmlns"));
        EXPECT_TRUE(All(document, "dpiAwareness").empty());

        // An execution level would turn off the per-user redirection of
        // writes beside the programs.
        EXPECT_TRUE(All(document, "requestedExecutionLevel").empty());
        // trustInfo is the block an execution level sits in, so even an empty one fails the test.
        EXPECT_TRUE(All(document, "trustInfo").empty());
    }
}

} // namespace
