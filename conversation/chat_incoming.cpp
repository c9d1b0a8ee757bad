/*
 * chat_incoming.cpp - CChat shows what arrives: messages under the peer's
 * blue header, actions as
 * notice lines (window shake, ended or refused video and whiteboard
 * sessions), the notice of an own message that did not reach the peer, and
 * plays the window shake. What a record does (and the receipt
 * that goes back) is the session's (ChatSession::Receive), what it shows is
 * decided in incoming_message.h; this file shows it.
 */
#include "conversation/chat_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "conversation/chat_rtf.h"
#include "conversation/delivery_notice.h"
#include "conversation/incoming_message.h"
#include "conversation/outgoing_message.h"
#include "shell/chat_bring_up.h"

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
// repaints the new lines once.
void CChat::AppendIncoming(const IncomingShow& show)
{
    view.FreezeRedraw();
    if (show.text != NULL) {
        AppendPeerMessage(&view, show.headerName, show.time, show.text);
    } else {
        AppendPeerHeader(&view, show.headerName, show.time, FALSE);
        view.AppendRtf(show.body, (int)strlen(show.body), show.plain ? TRUE : FALSE);
    }
    view.ThawRedraw();
    NoticeCappedFaces();
}

int CChat::ShowIncomingMessage(const MessageRecord* record, BOOL live)
{
    session_.Receive(record, live != FALSE);
    return 0;
}

void CChat::Present(BOOL live)
{
    BringUp(live ? CHAT_UP_FOR_MESSAGE : CHAT_UP_FOR_PEER);
}

LRESULT CChat::OnMessageFailed(WPARAM, LPARAM lParam)
{
    session_.DeliveryFailed((ChatDeliveryNotice*)lParam);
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
    session_.Shake((long long)GetTickCount64());
    return 0;
}
