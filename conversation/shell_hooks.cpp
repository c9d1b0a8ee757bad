// ConversationInstall: the chat windows, the message manager and the video
// dialogs behind the shell's hook tables.
#include "conversation/shell_hooks.h"

#include <stdlib.h>
#include <string.h>

#include "conversation/call_incoming_dlg.h"
#include "conversation/chat_dlg.h"
#include "conversation/chat_window_ref.h"
#include "conversation/history_viewer.h"
#include "conversation/ole_rich_edit.h"
#include "conversation/skin_preload.h"
#include "conversation/video_dlg.h"
#include "engine/room_table.h"
#include "engine/transfer.h"
#include "shell/main_chat_hooks.h"
#include "shell/main_rtc.h"
#include "shell/rtc_invitation.h"

// Always reports TRUE to the shell, whatever the chat window does with the record.
static BOOL ShowIncomingInChat(ChatWindowRef* ref, MessageRecord* record, BOOL alert)
{
    CChat* chat = ChatOf(ref);
    chat->ShowIncomingMessage(record, alert);
    return TRUE;
}

static void BringUpChat(ChatWindowRef* ref, int how)
{
    ChatOf(ref)->BringUp(how);
}

static BOOL ChatIsMinimised(ChatWindowRef* ref)
{
    CChat* chat = ChatOf(ref);
    return chat->IsIconic();
}

// Refreshes the caption text, then the state icon.
static void UpdateChatCaption(ChatWindowRef* ref)
{
    CChat* chat = ChatOf(ref);
    chat->UpdateCaption();
    chat->UpdateStateIcon();
}

static void UpdateChatPresence(ChatWindowRef* ref, PresenceRecord*)
{
    CChat* chat = ChatOf(ref);
    chat->UpdateContactInfo();
}

static void UpdateChatMember(ChatWindowRef* ref, PresenceRecord* record)
{
    CChat* chat = ChatOf(ref);
    chat->UpdateMemberState(record);
}

static void PassTransferSignal(ChatWindowRef* ref, const SendDataRecord* record)
{
    CChat* chat = ChatOf(ref);
    chat->OnTransferSignal(record);
}

// Builds a chat window from the shell's spec. The room name and member tree are used only when
// isRoom is set and room is non-NULL. If CreateChat fails, the object is deleted and NULL is
// returned, so the shell never holds a half-made window.
static ChatWindowRef* CreateChatWindow(const ChatWindowSpec* spec)
{
    CChat* chat = new CChat();
    ChatPeerSpec peer = {};
    peer.jid = spec->jid;
    peer.name = spec->name;
    peer.groupPath = spec->groupPath;
    peer.isRoom = spec->isRoom != 0;
    peer.roomName = spec->isRoom && spec->room != NULL ? spec->room->roomName : NULL;
    if (!chat->CreateChat(peer)) {
        delete chat;
        return NULL;
    }
    if (spec->isRoom && spec->room != NULL)
        chat->FillMemberTree(spec->room->members);
    return ChatWindowRefOf(chat);
}

// Makes a heap-allocated, hidden, multiline rich edit owned by the caller. On a failed Create it
// is deleted and NULL is returned.
static CWnd* CreateHiddenRichEdit(CWnd* parent, UINT id)
{
    COleRichEditCtrl* edit = new COleRichEditCtrl;
    if (!edit->Create(WS_CHILD | ES_MULTILINE, CRect(10, 10, 410, 110), parent, id)) {
        delete edit;
        return NULL;
    }
    edit->ShowWindow(SW_HIDE);
    // Its RTF is read back: face codes must stay text (a smiley object ends
    // the RTF this rich edit writes), and the text must not take this rich
    // edit's own default of a bold system font.
    edit->SetEventMask(0);
    CHARFORMAT2W format = {};
    // Bold, italic and underline are in the mask while dwEffects stays zero, so the default format
    // clears them rather than leaving them unchanged.
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_COLOR;
    // 180 twips is a 9-point default size.
    format.yHeight = 180;
    format.crTextColor = RGB(0, 0, 0);
    format.bCharSet = GB2312_CHARSET;
    lstrcpyW(format.szFaceName, L"宋体");
    edit->SetDefaultCharFormat(format);
    return edit;
}

static int AppendRtf(CWnd* edit, const char* bytes, int length)
{
    // The cast holds only for windows made by CreateHiddenRichEdit, which are COleRichEditCtrl
    // objects.
    return static_cast<COleRichEditCtrl*>(edit)->AppendRtf(bytes, length, FALSE);
}

static int GetRtf(CWnd* edit, char** out, int* outLength)
{
    return static_cast<COleRichEditCtrl*>(edit)->GetRtf(out, outLength);
}

static void StartUp(ChatFont* font, DWORD transferAcceptWaitMs)
{
    ChatWindowsInit();
    // The preload thread's handle is closed at once: the thread keeps running and nothing here
    // waits for it. A NULL handle just means the windows decode their pictures themselves.
    HANDLE preload = ChatSkinPreloadStart(); // while the person types the password
    if (preload != NULL)
        ::CloseHandle(preload);
    ChatSetFontRecord(font);
    // A zero wait leaves the transfer module's own accept wait in place.
    if (transferAcceptWaitMs != 0)
        TransferSetAcceptWait(transferAcceptWaitMs);
}

static INT_PTR RunInvitation()
{
    CCallIncomingDlg dialog;
    return dialog.DoModal();
}

// Makes a video dialog on the desktop. On a failed create it is deleted and NULL is returned.
// Otherwise it returns shown, with its owner slot, RTC client and session set.
static RtcVideoView* OpenVideo(IRTCClient* client, IRTCSession* session, const CString& title,
                               RtcVideoView** ownerSlot)
{
    CVideoDlg* dialog = new CVideoDlg();
    if (!dialog->CreateOnDesktop()) {
        delete dialog;
        return NULL;
    }
    dialog->SetOwnerSlot(ownerSlot);
    // An empty title keeps the skin's own title. Invalidate(FALSE) repaints the new title without
    // erasing the background first.
    if (!title.IsEmpty()) {
        dialog->m_skin.SetTitle(title);
        dialog->Invalidate(FALSE);
    }
    dialog->SetRtcClient(client);
    dialog->SyncAudioControls();
    // The invitation fields are marked as a video session before the session is handed to the
    // dialog.
    RtcInvitationFields().videoSession = 1;
    dialog->SetSession(session);
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

void ConversationInstall()
{
    // Only assigns function pointers, so a second call writes the same values again.
    g_mainChatHooks.showIncomingMessage = ShowIncomingInChat;
    g_mainChatHooks.bringUp = BringUpChat;
    g_mainChatHooks.isMinimised = ChatIsMinimised;
    g_mainChatHooks.updateCaption = UpdateChatCaption;
    g_mainChatHooks.updatePresence = UpdateChatPresence;
    g_mainChatHooks.updateMemberState = UpdateChatMember;
    g_mainChatHooks.transferSignal = PassTransferSignal;
    g_mainChatHooks.createChat = CreateChatWindow;
    g_mainChatHooks.writePendingLogs = ChatWindowsWritePendingLogs;
    g_mainChatHooks.showMessageManager = ShowMessageManager;
    g_mainChatHooks.createHiddenRichEdit = CreateHiddenRichEdit;
    g_mainChatHooks.appendRtf = AppendRtf;
    g_mainChatHooks.getRtf = GetRtf;
    g_mainChatHooks.startUp = StartUp;
    g_rtcDialogHooks.runInvitation = RunInvitation;
    g_rtcDialogHooks.openVideo = OpenVideo;
}
