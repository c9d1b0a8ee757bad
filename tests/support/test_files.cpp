// Files of the tests (see test_files.h).
#include "tests/support/test_files.h"

#include <stdio.h>

std::string ReadTestFile(const std::string& path)
{
    std::string content;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return content;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
        content.append(buffer, count);
    fclose(file);
    return content;
}
