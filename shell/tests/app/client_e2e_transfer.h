// File transfers between the real clients of end-to-end tests: their chat
// windows' transfer panels found and clicked, the files written and read,
// and a whole transfer from one client to another checked byte by byte
// (shared by the suites against the scripted server and against Prosody).
#ifndef VANTRI_SHELL_TESTS_APP_CLIENT_E2E_TRANSFER_H
#define VANTRI_SHELL_TESTS_APP_CLIENT_E2E_TRANSFER_H

#include <windows.h>

#include <functional>
#include <string>

#include "shell/tests/app/client_e2e_session.h"

// A visible descendant of window with id, or NULL.
HWND FindVisibleChild(HWND window, int id);
// A visible descendant of window with id, waiting up to the bound.
HWND WaitChild(HWND window, int id);

// A file's bytes; "<missing>" when there is no such file, so that a file
// that never came does not pass for an empty one.
std::string ReadAll(const std::string& path);

// The SHA-256 of bytes in hex ("" when the system's hash is missing).
std::string Sha256(const std::string& bytes);

// A file of size bytes at path, each byte from a running generator (so a
// block out of place changes the file); its bytes, or "" when it could not
// be written.
std::string WriteFileOf(const std::string& path, size_t size, unsigned seed);

// The titles of the visible top-level windows of window's process, one a line.
std::string WindowsOfProcess(HWND window);

// One real client sends to another: from's chat window with the other
// (fromChat), the file at source; toClient's chat window, titled toChatTitle
// and looked for among toClient's own windows only (with two clients on one
// screen, each may have a window of that title), takes the offer with its
// receive button and saves it as target. The server gives each client the
// other's address (here 127.0.0.1), so they connect directly, unless
// relayed: then the accept's port leads nowhere and both sides meet at the
// relay. The bytes arrive with the same hash, each chat window shows its
// result line and no panel is left. whyNoOffer, when given, tells why no
// offer reached the receiver.
void SendBetweenClients(const ClientFolder& from, HWND fromChat, const std::string& source,
                        const std::string& bytes, const ClientSession& toClient, const wchar_t* toChatTitle,
                        const std::string& target, bool relayed, const std::function<std::string()>& whyNoOffer);

#endif
