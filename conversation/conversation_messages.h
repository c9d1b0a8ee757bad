// The window messages of the chat window and what talks to it: the file
// transfer threads and panels, the rich edit's links and the video dialog.
// The checks below keep them apart from every message and skin element of
// the layers below (engine, class library, skin, shell).
#ifndef VANTRI_CONVERSATION_CONVERSATION_MESSAGES_H
#define VANTRI_CONVERSATION_CONVERSATION_MESSAGES_H

#include <windows.h>

#include "foundation/id_check.h"
#include "shell/shell_messages.h"

// Rich edit to its owner when a registered link is clicked (wParam 0, lParam
// the LinkRecord, which stays the rich edit's): type 0 (and a plain link
// reading "接收", lParam 0), types 1, 2 and 3.
#define WM_LINK_RECEIVE 3034
#define WM_LINK_TYPE1 3035
#define WM_LINK_TYPE2 3039
#define WM_LINK_TYPE3 3040
// Posted to the chat window by the send thread once the offer went out
// (wparam 0, lparam the OutgoingTransfer): add the send panel.
#define WM_TRANSFER_SENDPANEL 3038
// To the chat window from panel buttons (wparam 0, lparam a transfer id the
// panel or the registry keeps alive): cancel a sending, cancel a receiving,
// refuse an offer, save as, receive.
#define WM_TRANSFER_CANCEL_SEND 3041
#define WM_TRANSFER_CANCEL_RECEIVE 3042
#define WM_TRANSFER_REFUSE 3043
#define WM_TRANSFER_SAVE_AS 3044
#define WM_TRANSFER_RECEIVE 3045
// Posted to the chat window by a transfer thread (wparam 0, lparam a
// TransferReport that the window frees with TransferReportFree).
#define WM_TRANSFER_REPORT 3050
// Transfer list to its host: content height changed (wparam the height), a
// wheel turn (wparam 1 up, 0 down), the list became empty. The host passes
// the last on to the chat window with wparam = content height.
#define WM_TRANSFER_CONTENT_HEIGHT 32932
#define WM_TRANSFER_WHEEL 32933
#define WM_TRANSFER_LIST_EMPTY 32934
// The video dialog to itself when the session cannot start.
#define WM_VIDEO_CANNOT_START (WM_USER + 1102)
// A rich edit to itself after it emptied a long text at once: the window
// that held the text goes now (see COleRichEditCtrl's OnSetText).
#define WM_RICHEDIT_DROP_EMPTIED (WM_USER + 1103)

constexpr UINT CONVERSATION_MESSAGE_IDS[] = {
    WM_LINK_RECEIVE,
    WM_LINK_TYPE1,
    WM_LINK_TYPE2,
    WM_LINK_TYPE3,
    WM_TRANSFER_SENDPANEL,
    WM_TRANSFER_CANCEL_SEND,
    WM_TRANSFER_CANCEL_RECEIVE,
    WM_TRANSFER_REFUSE,
    WM_TRANSFER_SAVE_AS,
    WM_TRANSFER_RECEIVE,
    WM_TRANSFER_REPORT,
    WM_TRANSFER_CONTENT_HEIGHT,
    WM_TRANSFER_WHEEL,
    WM_TRANSFER_LIST_EMPTY,
    WM_VIDEO_CANNOT_START,
    WM_RICHEDIT_DROP_EMPTIED,
};
static_assert(IdsDistinct(CONVERSATION_MESSAGE_IDS), "two chat messages share a number");
static_assert(IdsDisjoint(CONVERSATION_MESSAGE_IDS, ENGINE_MESSAGE_IDS), "a chat message is an engine message");
static_assert(IdsDisjoint(CONVERSATION_MESSAGE_IDS, CLASSLIB_MESSAGE_IDS), "a chat message is a class-library message");
static_assert(IdsDisjoint(CONVERSATION_MESSAGE_IDS, UIKIT_MESSAGE_IDS), "a chat message is a skin message");
static_assert(IdsDisjoint(CONVERSATION_MESSAGE_IDS, SHELL_MESSAGE_IDS), "a chat message is a shell message");
static_assert(IdsDisjoint(CONVERSATION_MESSAGE_IDS, SKIN_ELEMENT_IDS), "a chat message is a skin element id");

#endif
