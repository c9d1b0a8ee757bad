// What the shell's tests share: a client state for the parts that read it,
// and contacts in the contact store.
#ifndef VANTRI_SHELL_TESTS_APP_SHELL_TEST_SUPPORT_H
#define VANTRI_SHELL_TESTS_APP_SHELL_TEST_SUPPORT_H

#include <string>

// Makes the ClientContext and the global tables once per process (no main
// window).
void ShellTestContext();

// Adds a user (GBK jid and UTF-8 name) to the all-users table.
void ShellTestAddUser(const char* jid, const char* utf8Name);

// GBK text of a UTF-8 text.
std::string ShellTestGbk(const char* utf8);

#endif
