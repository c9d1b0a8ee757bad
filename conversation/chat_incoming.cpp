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
#include "foundation/mutex_guard.h"

// Shake: the window moves every tick.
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

void CChat::ShowNotice(const wchar_t* text)
{
    char* gbk = CString(text).DupGbk();
    AppendNotice(time(NULL), &view, gbk);
    free(gbk);
}

void CChat::NoticeCappedFaces()
{
    if (view.TakeFacesCapped())
        ShowNotice(L"这条消息的表情太多，超出的表情以文字显示。");
}

// Header and body of an incoming message, with the view frozen so that it
// repaints the new lines once. Dropped when the view's lock fails.
static void AppendIncoming(CChat* chat, HANDLE lock, const IncomingShow& show)
{
    SysMutexGuard guard(-1, lock);
    if (!guard.held())
        return;
    chat->View().FreezeRedraw();
    if (show.text != NULL) {
        chat->AppendPeerMessage(&chat->View(), show.headerName, show.time, show.text);
    } else {
        chat->AppendPeerHeader(&chat->View(), show.headerName, show.time, FALSE);
        chat->View().AppendRtf(show.body, (int)strlen(show.body), show.plain ? TRUE : FALSE);
    }
    chat->View().ThawRedraw();
    guard.Release();
    chat->NoticeCappedFaces();
}

int CChat::ShowIncomingMessage(const MessageRecord* record, BOOL live)
{
    IncomingShow show;
    IncomingShowMake(record, session_.PeerName(), session_.PeerJid(), time(NULL), &show);
    if (show.kind == INCOMING_ACTION) {
        if (show.shake)
            StartShake();
        if (show.peerEnded)
            RtcInvitationFields().peerEnded = 1; // the own end then sends nothing
        ShowNotice(show.notice);
    } else if (show.kind == INCOMING_MESSAGE) {
        Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
        if (show.receipt)
            XMPPSendMessageReached(record->id, record->from, account != NULL ? account->jid : NULL);
        AppendIncoming(this, historyMutex, show);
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
    RECT place;
    GetWindowRect(&place);
    session_.StartShake(place);
    SetTimer(CHAT_TIMER_SHAKE, CHAT_SHAKE_TICK_MS, NULL);
}

void CChat::OnShakeTick()
{
    RECT place;
    bool shaking = session_.ShakeTick(&place);
    MoveWindow(place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    if (!shaking)
        KillTimer(CHAT_TIMER_SHAKE);
}

LRESULT CChat::OnShake(WPARAM, LPARAM)
{
    const char* peerJid = session_.PeerJid();
    OutgoingShake verdict = session_.ShakeVerdict(RosterFindByJid(peerJid), (long long)GetTickCount64());
    if (verdict == OUTGOING_SHAKE_PEER_AWAY)
        ShowNotice(L"您的好友不在线或隐身，因此您不能发送窗口抖动。");
    else if (verdict == OUTGOING_SHAKE_TOO_OFTEN)
        ShowNotice(L"您发动窗口抖动过于频繁，请稍后再发。");
    if (verdict != OUTGOING_SHAKE_SEND)
        return 0;
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    XMPPSendShake(account != NULL ? account->jid : NULL, peerJid);
    StartShake();
    ShowNotice(L"您发送了一个窗口抖动。");
    CString logged = L"发送一个窗口振动";
    char* gbk = logged.DupGbk();
    char* grey = gbk != NULL ? ChatFillRtfTemplate(GreyRtfTemplate, gbk, (int)strlen(gbk)) : NULL;
    free(gbk);
    if (grey != NULL) {
        WritePendingLog();
        session_.ReplaceRow(grey);
        WaitForLogTimer();
    }
    input.SetFocus();
    return 0;
}
