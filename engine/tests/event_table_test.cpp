// The event table: registration rules, firing, replacement, and the
// re-entrant mutex held while a callback runs.
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/tests/core_test_support.h"
#include "engine/xmpp_event_table.h"
#include "engine/xmpp_transport.h"
#include "foundation/foundation.h"
#include "tests/support/wait.h"

namespace {

struct EventTableRecorder {
    int calls = 0;
    void* lastArgument = nullptr;
    int result = 0;
};

int Record(void* userData, void* argument)
{
    EventTableRecorder* r = (EventTableRecorder*)userData;
    r->calls++;
    r->lastArgument = argument;
    return r->result;
}

// Every slot empty again (registration replaces; there is no removal).
void ClearSlots()
{
    ASSERT_EQ(0, XMPPInitCallbacks());
    for (int i = 0; i < XMPP_EVENT_SLOT_COUNT; i++) {
        g_xmppEventTable->slots[i].callback = nullptr;
        g_xmppEventTable->slots[i].userData = nullptr;
    }
}

class EventTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoreTestStartup();
        ClearSlots();
    }
};

} // namespace

TEST_F(EventTable, RegisteredCodesFireWithUserDataAndArgument)
{
    const int codes[] = {0, 1, 2, 4, 5, 6, 7, 11, 12, 13, 51};
    for (int code : codes) {
        EventTableRecorder r;
        r.result = 100 + code;
        XMPPSetCallback(Record, &r, code);
        int argument = 0;
        EXPECT_EQ(100 + code, XMPPFireCallback(&argument, code)) << "code " << code;
        EXPECT_EQ(1, r.calls);
        EXPECT_EQ(&argument, r.lastArgument);
        XMPPSetCallback(nullptr, nullptr, code);
    }
}

TEST_F(EventTable, CodesWithoutRegistrationCallNothing)
{
    EventTableRecorder r;
    r.result = 7;
    const int refused[] = {3, 8, 9, 10, 14, 50, 52, -1};
    for (int code : refused) {
        XMPPSetCallback(Record, &r, code);
        EXPECT_EQ(0, XMPPFireCallback(nullptr, code)) << "code " << code;
    }
    EXPECT_EQ(0, r.calls);
    // Slots 8, 9 and 10 exist but stay empty.
    EXPECT_GE(XMPPEventSlotIndex(8), 0);
    EXPECT_EQ(-1, XMPPEventSlotIndex(3));
    EXPECT_EQ(nullptr, g_xmppEventTable->slots[XMPPEventSlotIndex(9)].callback);
}

TEST_F(EventTable, SecondRegistrationReplacesTheFirst)
{
    EventTableRecorder first, second;
    XMPPSetCallback(Record, &first, XMPP_EV_LOGIN_OK);
    XMPPSetCallback(Record, &second, XMPP_EV_LOGIN_OK);
    XMPPFireCallback(nullptr, XMPP_EV_LOGIN_OK);
    XMPPFireCallback(nullptr, XMPP_EV_LOGIN_OK);
    EXPECT_EQ(0, first.calls);
    EXPECT_EQ(2, second.calls);
}

TEST_F(EventTable, TransportHooksFireTheirEventsWithTheTransport)
{
    EventTableRecorder connect, send, receive;
    XMPPSetCallback(Record, &connect, XMPP_EV_CONNECT_FAILED);
    XMPPSetCallback(Record, &send, XMPP_EV_SEND_FAILED);
    XMPPSetCallback(Record, &receive, XMPP_EV_RECV_FAILED);
    XMPPTransport* transport = (XMPPTransport*)0x1234;
    EXPECT_EQ(0, XMPPOnTransportConnectFailed(nullptr, transport));
    EXPECT_EQ(0, XMPPOnTransportSendFailed(nullptr, transport));
    EXPECT_EQ(0, XMPPOnTransportRecvFailed(nullptr, transport));
    EXPECT_EQ(transport, connect.lastArgument);
    EXPECT_EQ(transport, send.lastArgument);
    EXPECT_EQ(transport, receive.lastArgument);
    EXPECT_EQ(1, connect.calls);
    EXPECT_EQ(1, send.calls);
    EXPECT_EQ(1, receive.calls);
}

namespace {

int inner_calls = 0;

int CountInner(void*, void*)
{
    inner_calls++;
    return 5;
}

// Registers and fires again on its own thread while the table mutex is held.
int ReenterTable(void*, void*)
{
    XMPPSetCallback(CountInner, nullptr, XMPP_EV_ROSTER_REFRESHED);
    return XMPPFireCallback(nullptr, XMPP_EV_ROSTER_REFRESHED) + 1;
}

struct CrossThread {
    HANDLE callbackEntered;
    HANDLE registrarStarted;
    volatile LONG registrarDone;
    volatile LONG doneWhileCallbackRan;
    EventTableRecorder replacement;
};

int HoldTable(void* userData, void*)
{
    CrossThread* c = (CrossThread*)userData;
    SetEvent(c->callbackEntered);
    WaitForSingleObject(c->registrarStarted, INFINITE);
    // The registrar is now on its way into the table mutex. Its being
    // blocked there shows nowhere to wait on, so it gets a bounded chance
    // to get through, as it would if the lock were not held (and the wait
    // ends at once if it does).
    PumpUntil([c] { return c->registrarDone != 0; }, 200);
    c->doneWhileCallbackRan = c->registrarDone;
    return 1;
}

DWORD WINAPI FireHold(void*)
{
    XMPPFireCallback(nullptr, XMPP_EV_CONNECTION_END);
    return 0;
}

DWORD WINAPI RegisterOther(void* argument)
{
    CrossThread* c = (CrossThread*)argument;
    SetEvent(c->registrarStarted);
    XMPPSetCallback(Record, &c->replacement, XMPP_EV_CONNECTION_END);
    InterlockedExchange(&c->registrarDone, 1);
    return 0;
}

} // namespace

TEST_F(EventTable, CallbackMayRegisterAndFireAgainOnItsThread)
{
    inner_calls = 0;
    XMPPSetCallback(ReenterTable, nullptr, XMPP_EV_AUTH_CONFLICT);
    EXPECT_EQ(6, XMPPFireCallback(nullptr, XMPP_EV_AUTH_CONFLICT));
    EXPECT_EQ(1, inner_calls);
}

TEST_F(EventTable, RegistrationFromAnotherThreadWaitsForTheRunningCallback)
{
    CrossThread c;
    c.callbackEntered = CreateEventW(NULL, TRUE, FALSE, NULL);
    c.registrarStarted = CreateEventW(NULL, TRUE, FALSE, NULL);
    c.registrarDone = 0;
    c.doneWhileCallbackRan = -1;
    XMPPSetCallback(HoldTable, &c, XMPP_EV_CONNECTION_END);
    HANDLE firer = CreateThread(NULL, 0, FireHold, NULL, 0, NULL);
    WaitForSingleObject(c.callbackEntered, INFINITE);
    HANDLE registrar = CreateThread(NULL, 0, RegisterOther, &c, 0, NULL);
    HANDLE both[2] = {firer, registrar};
    WaitForMultipleObjects(2, both, TRUE, INFINITE);
    EXPECT_EQ(0, c.doneWhileCallbackRan);
    // The registration went through once the callback had returned.
    XMPPFireCallback(nullptr, XMPP_EV_CONNECTION_END);
    EXPECT_EQ(1, c.replacement.calls);
    CloseHandle(firer);
    CloseHandle(registrar);
    CloseHandle(c.callbackEntered);
    CloseHandle(c.registrarStarted);
}

// Takes the mutex and ends without releasing it (the mutex is then abandoned).
static DWORD WINAPI TakeAndLeave(void* mutex) { return WaitForSingleObject((HANDLE)mutex, INFINITE); }

TEST_F(EventTable, FailedMutexWaitCallsNothingAndRecordsTimeout)
{
    EventTableRecorder r;
    XMPPSetCallback(Record, &r, XMPP_EV_LOGIN_OK);
    // An abandoned mutex makes the wait fail: hand the table a mutex that a
    // finished thread still owned.
    HANDLE original = g_xmppEventTable->mutex;
    HANDLE abandoned = CreateMutexW(NULL, FALSE, NULL);
    HANDLE owner = CreateThread(NULL, 0, TakeAndLeave, abandoned, 0, NULL);
    WaitForSingleObject(owner, INFINITE);
    CloseHandle(owner);
    g_xmppEventTable->mutex = abandoned;
    SetError(ERR_OK, NULL);
    EXPECT_EQ(0, XMPPFireCallback(nullptr, XMPP_EV_LOGIN_OK));
    EXPECT_EQ(ERR_TIMEOUT, GetThreadError()->code);
    EXPECT_EQ(0, r.calls);
    g_xmppEventTable->mutex = original;
    CloseHandle(abandoned);
}
