/*
 * chat_incoming.cpp - CChat shows what arrives: messages under the peer's
 * blue header (with the delivery receipt for direct messages), actions as
 * notice lines (window shake, ended or refused video and whiteboard
 * sessions), the notice of an own message that did not reach the peer, and
 * sends and plays the window shake. What a record shows is decided in
 * incoming_message.h; this file acts on it.
 */
#include "conversation/chat_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "conversation/chat_rtf.h"
#include "conversation/delivery_notice.h"
#include "conversation/incoming_message.h"
#include "conversation/outgoing_message.h"
#include "shell/chat_bring_up.h"
#include "shell/rtc_invitation.h"
#include "engine/account.h"
#include "engine/chat_delivery.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"
#include "foundation/threads.h"

// Shake: completed cycles after which the window is back in place.
static const int CHAT_SHAKE_CYCLES = 7;
static const UINT CHAT_SHAKE_TICK_MS = 30;

void CChat::AppendNotice(time_t t, COleRichEditCtrl* target, const char* text)
{
    if (text == NULL || target == NULL)
        return;
    char* line = ChatNoticeText(t, text);
    if (line == NULL)
        return;
    char* rtf = ChatFillRtfTemplate(NoticeRtfTemplate, line, (int)strlen(line));
    if (rtf != NULL)
        target->AppendRtf(rtf, (int)strlen(rtf), FALSE);
    free(rtf);
    free(line);
}

// A notice of a wide text (converted to GBK) with the current time.
static void Notice(CChat* chat, const CString& text)
{
    char* gbk = text.DupGbk();
    chat->AppendNotice(time(NULL), &chat->view, gbk);
    free(gbk);
}

void CChat::NoticeCappedFaces()
{
    if (view.TakeFacesCapped())
        Notice(this, L"这条消息的表情太多，超出的表情以文字显示。");
}

// Header and body of an incoming message, with the view frozen so that it
// repaints the new lines once. Dropped when the view's lock fails.
static void AppendIncoming(CChat* chat, const IncomingShow& show)
{
    if (SysLockMutex(-1, chat->historyMutex) != 0)
        return;
    chat->view.FreezeRedraw();
    if (show.text != NULL) {
        chat->AppendPeerMessage(&chat->view, show.headerName, show.time, show.text);
    } else {
        chat->AppendPeerHeader(&chat->view, show.headerName, show.time, FALSE);
        chat->view.AppendRtf(show.body, (int)strlen(show.body), show.plain ? TRUE : FALSE);
    }
    chat->view.ThawRedraw();
    if (chat->historyMutex != NULL)
        ReleaseMutex(chat->historyMutex);
    chat->NoticeCappedFaces();
}

int CChat::ShowIncomingMessage(const MessageRecord* record, BOOL live)
{
    IncomingShow show;
    IncomingShowMake(record, peerName, peerJid, time(NULL), &show);
    if (show.kind == INCOMING_ACTION) {
        if (show.shake)
            StartShake();
        if (show.peerEnded)
            RtcInvitationFields().peerEnded = 1; // the own end then sends nothing
        Notice(this, show.notice);
    } else if (show.kind == INCOMING_MESSAGE) {
        Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
        if (show.receipt)
            XMPPSendMessageReached(record->id, record->from, account != NULL ? account->jid : NULL);
        AppendIncoming(this, show);
    }
    if (show.kind == INCOMING_ACTION || show.kind == INCOMING_MESSAGE)
        Present(live);
    IncomingShowClear(&show);
    return 0;
}

void CChat::Present(BOOL live)
{
    BringUp(live ? CHAT_UP_FOR_MESSAGE : CHAT_UP_FOR_PEER);
}

LRESULT CChat::OnMessageFailed(WPARAM, LPARAM lParam)
{
    ChatDeliveryNotice* notice = (ChatDeliveryNotice*)lParam;
    if (notice == NULL)
        return 0;
    char* text = ChatDeliveryNoticeText(notice->body, notice->kept != 0);
    AppendNotice(time(NULL), &view, text);
    free(text);
    ChatDeliveryNoticeFree(notice);
    Present(TRUE);
    return 0;
}

void CChat::StartShake()
{
    GetWindowRect(&shakeRect);
    shakeStep = 1;
    shakeAmplitude = 3;
    shakeDirection = 1;
    shakeCycles = 1;
    SetTimer(CHAT_TIMER_SHAKE, CHAT_SHAKE_TICK_MS, NULL);
}

void CChat::OnShakeTick()
{
    int width = shakeRect.right - shakeRect.left, height = shakeRect.bottom - shakeRect.top;
    if (shakeCycles >= CHAT_SHAKE_CYCLES) {
        MoveWindow(shakeRect.left, shakeRect.top, width, height, TRUE);
        KillTimer(CHAT_TIMER_SHAKE);
        return;
    }
    static const int kOffsets[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    int step = shakeStep >= 1 && shakeStep <= 4 ? shakeStep : 1;
    MoveWindow(shakeRect.left + kOffsets[step - 1][0] * shakeAmplitude,
               shakeRect.top + kOffsets[step - 1][1] * shakeAmplitude, width, height, TRUE);
    if (step < 4) {
        shakeStep = step + 1;
    } else {
        shakeCycles++;
        shakeStep = 1;
    }
}

LRESULT CChat::OnShake(WPARAM, LPARAM)
{
    long long now = (long long)GetTickCount64();
    OutgoingShake verdict = OutgoingShakeVerdict(isRoom != 0, RosterFindByJid(peerJid), lastShakeTime, now);
    if (verdict == OUTGOING_SHAKE_PEER_AWAY)
        Notice(this, L"您的好友不在线或隐身，因此您不能发送窗口抖动。");
    else if (verdict == OUTGOING_SHAKE_TOO_OFTEN)
        Notice(this, L"您发动窗口抖动过于频繁，请稍后再发。");
    if (verdict != OUTGOING_SHAKE_SEND)
        return 0;
    lastShakeTime = now;
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    XMPPSendShake(account != NULL ? account->jid : NULL, peerJid);
    StartShake();
    Notice(this, L"您发送了一个窗口抖动。");
    CString logged = L"发送一个窗口振动";
    char* gbk = logged.DupGbk();
    char* grey = gbk != NULL ? ChatFillRtfTemplate(GreyRtfTemplate, gbk, (int)strlen(gbk)) : NULL;
    free(gbk);
    if (grey != NULL) {
        WritePendingLog();
        free(lastEcho);
        lastEcho = grey;
        WaitForLogTimer();
    }
    input.SetFocus();
    return 0;
}
