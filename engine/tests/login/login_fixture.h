// The fixture of the login tests: the server link (reset before each test),
// the headless client of this process (its contact stores emptied before
// each test), logging in and going offline after each test, and the second
// client in its own process. login_fixture.cpp also holds the program's
// main, which takes the engine offline and ends the process at once after
// the tests.
#ifndef VANTRI_ENGINE_TESTS_LOGIN_LOGIN_FIXTURE_H
#define VANTRI_ENGINE_TESTS_LOGIN_LOGIN_FIXTURE_H

#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "engine/tests/login/headless_client.h"
#include "engine/tests/login/peer_process.h"
#include "engine/tests/login/orgserver_link.h"
#include "tests/support/wait.h"

// Limit of each wait of the tests (the engine answers in milliseconds here).
#define LOGIN_WAIT_MS 20000

// The two users of the default scenario that the tests log in as.
const char* const ALICE = "alice@vantri.test";
const char* const BOB = "bob@vantri.test";

// true when r is a chat message posted to the window of from.
bool IsMessageFrom(const PostedRecord& r, const char* from);

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in and waits for the roster; false when it did not arrive.
    bool LoginAndWait(const char* jid, const char* password);
    // Occurrences of event code since SetUp.
    int Fired(int code) const;
    // A transcript entry from this test's start on.
    Json::Value Seen(const char* dir, const char* contains, const char* user = NULL, double seconds = 20);
    // true when no such entry arrives within seconds.
    bool NotSeen(const char* dir, const char* contains, double seconds, const char* user = NULL);
    Json::Value Command(const char* op);
    // The server sends alice a notice with body; true once the engine has
    // posted it to the main window (looked for from record since on).
    bool NoticeArrives(const std::string& body, size_t since);

    OrgServerLink server_;
    int mark_ = 0;
    size_t records_ = 0;    // records posted before this test
    int baseline_[64] = {}; // event counts before this test (codes 0..51 folded below 64)
};

#endif
