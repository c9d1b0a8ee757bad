// What the tests of the inbound units share: the account of a logged-in
// user with a real message database in a folder of its own, rows read back
// from it, and received records made from texts.
#ifndef VANTRI_SHELL_TESTS_APP_INBOUND_TEST_SUPPORT_H
#define VANTRI_SHELL_TESTS_APP_INBOUND_TEST_SUPPORT_H

#include <string>
#include <vector>

struct MessageRecord;
struct PresenceRecord;

// The own account in the tests.
#define INBOUND_OWN_JID "alice@vantri.test/office"
#define INBOUND_OWN_BARE "alice@vantri.test"
#define INBOUND_SESSION "s-77"

// Logs alice in (jid, parsed jid, session id, status online) with a new
// messagelog.db in a fresh folder; InboundTestLogout closes it and empties
// the account's fields again (the other tests of the program see no login).
void InboundTestLogin();
void InboundTestLogout();

// The rows of a query on the account's database, every column as text
// ("<null>" for NULL).
std::vector<std::vector<std::string>> InboundTestRows(const char* sql);

// Adds a user (jid, name) to the all-users table.
void InboundTestAddUser(const char* jid, const wchar_t* name);

// The GBK and the UTF-8 bytes of a wide text.
std::string InboundTestGbk(const wchar_t* text);
std::string InboundTestUtf8(const wchar_t* text);

// New heap records as the dispatcher makes them (NULL texts stay NULL).
MessageRecord* InboundTestMessage(const char* from, const char* body, const char* action = nullptr);
PresenceRecord* InboundTestPresence(const char* from, const char* type, const char* show, const char* status);

#endif
