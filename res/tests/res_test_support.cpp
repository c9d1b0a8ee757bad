/*
 * Reads the skin manifest copied beside the test program into rows, finds the running program's
 * folder, converts text between UTF-8 and wide strings, and starts GDI+ once per process.
 * ReadManifest builds its path from ProgramFolder and uses Narrow and Widen on the way; tests call
 * StartGdiplus before making any GDI+ picture.
 */
#include "res/tests/res_test_support.h"

#include <windows.h>
#include <objbase.h>

#include <gdiplus.h>

#include <fstream>
#include <sstream>

namespace vt_res_test {

static std::wstring Widen(const std::string& text)
{
    // The first call only measures; the string is then sized to that count and filled by the
    // second call. Empty input gives length 0 and an empty string.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), NULL, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring& text)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string narrow(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &narrow[0], length, NULL, NULL);
    return narrow;
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    std::wstring folder(path, length);
    size_t slash = folder.find_last_of(L"\\/");
    // With no separator in the path the folder is the current one, ".".
    return slash == std::wstring::npos ? L"." : folder.substr(0, slash);
}

std::vector<ManifestRow> ReadManifest()
{
    std::vector<ManifestRow> rows;
    // res/CMakeLists.txt copies res/skin/manifest.tsv there under this name.
    std::ifstream file(Narrow(ProgramFolder() + L"\\skin_manifest.tsv"));
    if (!file)
        return rows;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines, lines starting with # and the header row, which starts with "path" and a
        // tab, are skipped.
        if (line.empty() || line[0] == '#' || line.rfind("path\t", 0) == 0)
            continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t'))
            fields.push_back(field);
        // Rows with fewer than six tab-separated fields are dropped without notice.
        if (fields.size() < 6)
            continue;
        ManifestRow row;
        const std::string& path = fields[0];
        row.inSkin = path.rfind("skin/", 0) == 0;
        // The first folder of the path is cut off, so "skin/a/b.png" becomes "a/b.png"; the skin/
        // prefix is recorded in inSkin instead.
        row.relativePath = Widen(path.substr(path.find('/') + 1));
        // A size such as "27x27" fills width and height with 27 each; if it does not parse, both
        // stay 0.
        sscanf(fields[1].c_str(), "%dx%d", &row.width, &row.height);
        row.format = fields[2];
        std::stringstream checks(fields[5]);
        // The sixth field is a comma list of check names, where "-" or an empty entry adds
        // nothing.
        while (std::getline(checks, field, ','))
            if (!field.empty() && field != "-")
                row.checks.insert(field);
        rows.push_back(row);
    }
    return rows;
}

void StartGdiplus()
{
    static ULONG_PTR token = 0;
    // The static token makes every later call do nothing once the first start-up has set it.
    if (token == 0) {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, NULL);
    }
}

} // namespace vt_res_test
