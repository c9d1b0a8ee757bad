/*
 * bulletins_test_support.h - helpers of the bulletin and notices tests: a
 * client context whose account owns a fresh real message database per test,
 * rows written through the engine's inserts, rows read back with SQL, the
 * application object the dialogs register with, and a capture of the
 * addresses handed to the browser.
 */
#ifndef VANTRI_SHELL_TESTS_BULLETINS_TEST_SUPPORT_H
#define VANTRI_SHELL_TESTS_BULLETINS_TEST_SUPPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "engine/message_db.h"

#define BULLETIN_TEST_JID "zhangsan@vantri.test"

// Client context (once), the application object (once), and a new message
// database in a fresh temporary folder opened for the account.
void BulletinsTestReset();
// The account's database.
MessageLogDb* TestDatabase();
// The program folder of the current reset.
std::string BulletinsTestFolder();

// GBK text of a UTF-8 literal.
std::string G(const char* utf8);

// Inserts a bulletin (texts UTF-8, NULL stays NULL).
void PutBulletin(const char* sno, const char* subject, const char* sendTime, const char* content, int ttime,
                 const char* type = "bulletin", const char* url = NULL, const char* from = "管理员");
// Inserts a headline (texts UTF-8, NULL stays NULL).
void PutHeadline(const char* sno, const char* subtype, const char* content, int ttime, const char* param1 = "p",
                 const char* mbtype = "1", const char* msgid = "m1");
// The snos of a table ("bulletin" or "headline"), sorted.
std::vector<std::string> Snos(const char* table);

// The texts of a list row (UTF-16 cells).
CString Cell(HWND list, int row, int column);

// Addresses handed to the browser since the last reset (UTF-16 as given).
std::vector<std::wstring>& OpenedAddresses();

// A visible top-level window of this process with the title, or NULL.
HWND FindOwnWindow(const wchar_t* title);

// gtest shows CStrings as UTF-8 text.
void PrintTo(const CString& text, std::ostream* out);

#endif
