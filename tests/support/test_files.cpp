// Files of the tests (see test_files.h).
#include "tests/support/test_files.h"

#include <windows.h>
#include <stdio.h>

std::string ReadTestFile(const std::string& path)
{
    // Code page 936 is the header's GBK; this first call only measures the wide length, terminator
    // included.
    int length = MultiByteToWideChar(936, 0, path.c_str(), -1, NULL, 0);
    std::wstring wide(length > 0 ? length : 1, L'\0');
    if (length > 0)
        MultiByteToWideChar(936, 0, path.c_str(), -1, &wide[0], length);
    // Trims to the text before the first null, dropping the terminator; a path that fails to
    // convert becomes empty and then fails to open.
    wide.resize(wcslen(wide.c_str()));
    return ReadTestFile(wide);
}

std::string ReadTestFile(const std::wstring& path)
{
    std::string content;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == NULL)
        return content;
    char buffer[4096];
    size_t count;
    // Reads 4 KiB blocks until fread returns 0, at the end of the file or on an error.
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
        content.append(buffer, count);
    fclose(file);
    return content;
}
