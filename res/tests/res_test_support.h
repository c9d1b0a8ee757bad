// Helpers of the resource and skin tests: the manifest beside the test
// program, the program's folder, GDI+ start-up and text conversion.
#ifndef VANTRI_RES_TESTS_RES_TEST_SUPPORT_H
#define VANTRI_RES_TESTS_RES_TEST_SUPPORT_H

#include <set>
#include <string>
#include <vector>

namespace vt_res_test {

// One manifest row. relativePath is below the skin folder (backslashes) for
// skin rows, below the picture folder for resource rows.
struct ManifestRow {
    bool inSkin = false;
    std::wstring relativePath;
    int width = 0;
    int height = 0;
    std::string format;
    std::set<std::string> checks;

    bool HasCheck(const char* name) const { return checks.count(name) > 0; }
};

// The rows of the manifest copied beside the test program; empty when it is
// missing.
std::vector<ManifestRow> ReadManifest();

// The folder of the running program, without a trailing backslash.
std::wstring ProgramFolder();

// Starts GDI+ once for the process (never shut down: tests end the process).
void StartGdiplus();

// UTF-8 copy of a wide text, for messages.
std::string Narrow(const std::wstring& text);

} // namespace vt_res_test

#endif
