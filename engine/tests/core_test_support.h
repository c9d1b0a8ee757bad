// Shared pieces of the engine-core tests: a real temporary folder removed
// afterwards, process start-up (Winsock and the foundation), and the one
// ClientContext of the test process with its program folder moved into a
// temporary folder.
#ifndef VANTRI_ENGINE_TESTS_CORE_TEST_SUPPORT_H
#define VANTRI_ENGINE_TESTS_CORE_TEST_SUPPORT_H

#include <string>

#include "tests/support/test_files.h"

struct ClientContext;

// A fresh folder below the system's temporary folder, emptied and removed by
// the destructor.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }
    // path() + "\" + name
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

// SysInit once per process (Winsock, thread slots).
void CoreTestStartup();

// The process's ClientContext (made once), its program folder redirected to a
// fresh temporary folder per call, the account reset to an empty one with the
// given jid parsed (NULL: no jid) and password (NULL: none).
ClientContext* CoreTestContext(const char* ownJid, const char* password);

// Writes bytes to a file (replacing it); false on failure.
bool WriteTestFile(const std::string& path, const std::string& bytes);
bool TestPathExists(const std::string& path);

// text, or "(null)" for NULL (for comparing texts the engine may not give).
std::string TextOrNull(const char* text);
// UTF-8 bytes as UTF-16 text.
std::wstring WideFromUtf8(const std::string& utf8);

#endif
