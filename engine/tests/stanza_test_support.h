// Shared pieces of the stanza tests: the engine set up as at start-up for an
// account (ClientContext, global tables, request and event tables), a capture
// of what the send thread writes on a real 127.0.0.1 connection, and text
// conversions.
#ifndef VANTRI_ENGINE_TESTS_STANZA_TEST_SUPPORT_H
#define VANTRI_ENGINE_TESTS_STANZA_TEST_SUPPORT_H

#include <functional>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/tests/loopback_peer.h"

struct ClientContext;

// The own account of the stanza tests.
#define TEST_OWN_JID "alice@example.com"

// The ClientContext with account TEST_OWN_JID (jid text and parts), the global
// tables (InitGlobals), the pending-request and event tables.
ClientContext* StanzaTestContext();

// Connects the ClientContext's connection to a loopback peer and opens its
// send queue; closes both again when destroyed.
class WireCapture {
public:
    WireCapture();
    ~WireCapture();
    bool connected() const { return connected_; }
    // Runs action, then queues a marker and returns every byte that reached
    // the peer before the marker (what action queued, in order).
    std::string Sent(const std::function<void()>& action);
    LoopbackPeer& peer() { return *peer_; }
    // Connects the transport to a new peer (after a failure).
    bool Reconnect();

private:
    LoopbackPeer* peer_;
    std::string pending_;
    bool connected_;
};

// A test on the wire: the stanza tests' ClientContext and a connected
// WireCapture; the own state is offline again (no away reason) afterwards.
// Defined here, so that programs without gtest (the benchmarks) may link
// the support without it.
class WireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_ = StanzaTestContext();
        ASSERT_TRUE(wire_.connected());
    }
    void TearDown() override
    {
        context_->account->status = ACCOUNT_STATUS_OFFLINE;
        context_->account->awayReason = AWAY_REASON_NONE;
    }
    ClientContext* context_ = nullptr;
    WireCapture wire_;
};

// A real hidden top-level window of the calling thread published as the
// engine's main window (g_mainWindowHandle) while it exists. A message
// dispatched to it goes to Take first (so that a wait that dispatches, as
// PumpUntil does, delivers the engine's posts there); what Take leaves goes
// to the default procedure.
class HiddenMainWindow {
public:
    HiddenMainWindow();
    virtual ~HiddenMainWindow();
    HWND handle() const { return window_; }

protected:
    // true when the message was dealt with (its record taken and freed).
    virtual bool Take(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_;
};

std::wstring Utf8ToWide(const std::string& utf8);
// UTF-8 to the ANSI code page (GBK).
std::string Utf8ToGbk(const std::string& utf8);
// Takes a heap text: its content ("(null)" for NULL), freed.
std::string TakeText(char* text);

#endif
