// Files of the tests, read with the C library: unlike the foundation's
// readers it also reads a file another process holds open for writing (a
// peer program's log while it runs).
#ifndef VANTRI_TESTS_SUPPORT_TEST_FILES_H
#define VANTRI_TESTS_SUPPORT_TEST_FILES_H

#include <string>

// Whole content of the file at path; empty when it is missing or unreadable.
// A narrow path is GBK, as the programs' paths are.
std::string ReadTestFile(const std::string& path);
std::string ReadTestFile(const std::wstring& path);

#endif
