/*
 * chat_incoming.cpp - CChat shows what arrives: messages under the peer's
 * blue header (with the delivery receipt for direct messages), actions as
 * notice lines (window shake, ended or refused video and whiteboard
 * sessions), the notice of an own message that did not reach the peer, and
 * sends and plays the window shake.
 */
#include "conversation/chat_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "conversation/chat_rtf.h"
#include "conversation/delivery_notice.h"
#include "shell/rtc_invitation.h"
#include "engine/account.h"
#include "engine/chat_delivery.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"
#include "foundation/strings.h"
#include "foundation/threads.h"

// Shake: completed cycles after which the window is back in place.
#define CHAT_SHAKE_CYCLES 7
#define CHAT_SHAKE_TICK_MS 30
// Least time between two shakes the user sends, in ms.
#define CHAT_SHAKE_INTERVAL_MS 4000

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

// The known sender of an action: orgfrom first, then from; NULL when neither
// is a contact.
static RosterContact* ActionSender(const MessageRecord* record)
{
    RosterContact* contact = record->orgfrom != NULL ? RosterFindByJid(record->orgfrom) : NULL;
    if (contact == NULL && record->from != NULL)
        contact = RosterFindByJid(record->from);
    return contact;
}

// The action notices: with a known sender ("%s" its name) and without.
struct ActionNotice {
    const char* type;
    const wchar_t* known;
    const wchar_t* unknown;
    BOOL shake;
};
static const ActionNotice kActionNotices[] = {
    {"shake", L"%s给您发送一个窗口振动", L"对方给您发送一个窗口振动", TRUE},
    {"closewhiteboard", L"%s中止了白板链接", L"对方中止了白板链接", FALSE},
    {"closevideo", L"%s中止了视频通话", L"对方中止了视频通话", FALSE},
    {"Refusevideo", L"%s拒绝了您的视频邀请", L"对方拒绝了您的视频邀请", FALSE},
    {"Refusewhiteboard", L"%s拒绝了您的白板邀请", L"对方拒绝了您的白板邀请", FALSE},
};

int CChat::ShowIncomingMessage(const MessageRecord* record, BOOL live)
{
    if (record == NULL)
        return 0;
    const char* action = record->actionType;
    if (action != NULL && action[0] != 0) {
        if (StrICompare(action, "video") == 0 || StrICompare(action, "whiteboard") == 0)
            return 0; // invitations are the main window's
        for (const ActionNotice& n : kActionNotices) {
            if (StrICompare(action, n.type) != 0)
                continue;
            if (n.shake)
                StartShake();
            else
                RtcInvitationFields().peerEnded = 1; // the own end then sends nothing
            RosterContact* sender = ActionSender(record);
            CString text;
            if (sender != NULL && sender->name != NULL)
                text.Format(n.known, (LPCWSTR)CString::FromGbk(sender->name));
            else
                text = n.unknown;
            Notice(this, text);
            goto present;
        }
        // Any other action is shown like a message.
    }
    {
        // 1. The body as RTF, or escaped into the body template.
        const char* body = record->body;
        if (body == NULL || body[0] == 0)
            return 0;
        char* escaped = NULL;
        BOOL plain = FALSE;
        const char* shown = body;
        if (strncmp(body, "{\\rtf", 5) != 0) {
            escaped = ChatFillRtfTemplate(BodyRtfTemplate, body, (int)strlen(body));
            if (escaped != NULL)
                shown = escaped;
            else
                plain = TRUE;
        }
        // 2. The receipt of a direct message.
        if (record->orgfrom == NULL || record->orgfrom[0] == 0) {
            Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
            if (record->id != NULL && record->from != NULL)
                XMPPSendMessageReached(record->id, record->from, account != NULL ? account->jid : NULL);
        }
        // 3. Header and body.
        if (SysLockMutex(-1, historyMutex) == 0) {
            const char* name = peerName != NULL ? peerName : (peerJid != NULL ? peerJid : "");
            if (record->orgfrom != NULL && record->orgfrom[0] != 0) {
                RosterContact* member = RosterFindByJid(record->orgfrom);
                if (member != NULL && member->name != NULL)
                    name = member->name;
            }
            // A message that waited on the server shows when it was sent.
            time_t arrival = record->sentTime > 0      ? (time_t)record->sentTime
                             : record->arrivalTime > 0 ? (time_t)record->arrivalTime
                                                       : time(NULL);
            // Header and body go in with the view frozen, then it repaints
            // the new lines once.
            view.FreezeRedraw();
            AppendPeerHeader(&view, name, arrival, FALSE);
            view.AppendRtf(shown, (int)strlen(shown), plain);
            view.ThawRedraw();
            if (historyMutex != NULL)
                ReleaseMutex(historyMutex);
            NoticeCappedFaces();
        }
        free(escaped);
    }
present:
    Present(live);
    return 0;
}

void CChat::Present(BOOL live)
{
    if (!live)
        ShowWindow(SW_SHOW);
    else if (!IsWindowVisible())
        ShowWindow(SW_MINIMIZE);
    ::FlashWindow(m_hWnd, TRUE);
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
    if (isRoom)
        return 0;
    RosterContact* contact = RosterFindByJid(peerJid);
    if (contact == NULL)
        return 0;
    if (contact->state == ACCOUNT_STATUS_OFFLINE || contact->state == ACCOUNT_STATUS_INVISIBLE) {
        Notice(this, L"您的好友不在线或隐身，因此您不能发送窗口抖动。");
        return 0;
    }
    long long now = (long long)GetTickCount64();
    if (lastShakeTime != 0 && now - lastShakeTime <= CHAT_SHAKE_INTERVAL_MS) {
        Notice(this, L"您发动窗口抖动过于频繁，请稍后再发。");
        return 0;
    }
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
