/*
 * chat_dlg.cpp - CChat: construction, set-up, layout of the main column,
 * keys, closing and timers.
 */
#include "conversation/chat_dlg.h"

#include <stdlib.h>
#include <algorithm>
#include <string.h>

#include "conversation/chat_rtf.h"
#include "conversation/face_aliases.h"
#include "conversation/face_picker.h"
#include "conversation/outgoing_message.h"
#include "foundation/hash_table.h"
#include "foundation/log.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"
#include "shell/font_settings.h"
#include "smiley/blinkface.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_edit.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_image_button.h"
#include "uikit/skin_normal_button.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_tool_tips.h"

// Each skin button reaches the window as a message whose id is the button's id, so this map ties
// those ids to their handlers. All nine transfer messages share OnTransferMessage, which picks the
// handler from the current message's id. Both the wide and narrow tooltip requests go to one
// handler.
BEGIN_MESSAGE_MAP(CChat, CDialog)
    ON_MESSAGE(SKIN_ID_CLOSE, OnSkinClose)
    ON_MESSAGE(CHAT_ID_CLOSE, OnCloseButton)
    ON_MESSAGE(CHAT_ID_SEND, OnSendMessage)
    ON_MESSAGE(WM_IM_MSGREACHED, OnMessageReached)
    ON_MESSAGE(WM_IM_MSGFAILED, OnMessageFailed)
    ON_MESSAGE(CHAT_ID_SHAKE, OnShake)
    ON_MESSAGE(CHAT_ID_HISTORY, OnHistoryButton)
    ON_MESSAGE(CHAT_ID_HIDE_SIDE, OnHideSide)
    ON_MESSAGE(IDC_CHAT_SIDE_TABS, OnSideTab)
    ON_MESSAGE(SKINTAB_SELECT_MSG, OnTabSelect)
    ON_MESSAGE(WM_YSPLITTER_MOVED, OnSplitterMoved)
    ON_MESSAGE(WM_SPLITTER_SIZED, OnShrunk)
    ON_MESSAGE(CHAT_ID_SEND_FILE, OnSendFileMessage)
    ON_MESSAGE(WM_TRANSFER_REPORT, OnTransferReport)
    ON_MESSAGE(WM_TRANSFER_SENDPANEL, OnTransferMessage)
    ON_MESSAGE(WM_LINK_TYPE2, OnTransferMessage)
    ON_MESSAGE(WM_LINK_TYPE3, OnTransferMessage)
    ON_MESSAGE(WM_TRANSFER_CANCEL_SEND, OnTransferMessage)
    ON_MESSAGE(WM_TRANSFER_CANCEL_RECEIVE, OnTransferMessage)
    ON_MESSAGE(WM_TRANSFER_REFUSE, OnTransferMessage)
    ON_MESSAGE(WM_TRANSFER_SAVE_AS, OnTransferMessage)
    ON_MESSAGE(WM_TRANSFER_RECEIVE, OnTransferMessage)
    ON_MESSAGE(WM_TRANSFER_LIST_EMPTY, OnTransferMessage)
    ON_MESSAGE(CHAT_ID_FACE, OnPickFace)
    ON_MESSAGE(CHAT_ID_GROUP, OnCreateGroup)
    ON_MESSAGE(CHAT_ID_MAIL, OnComposeMail)
    ON_MESSAGE(CHAT_ID_CAPTURE, OnScreenCapture)
    ON_MESSAGE(CHAT_ID_BOLD, OnBold)
    ON_MESSAGE(CHAT_ID_ITALIC, OnItalic)
    ON_MESSAGE(CHAT_ID_UNDERLINE, OnUnderline)
    ON_MESSAGE(CHAT_ID_COLOUR, OnFontColor)
    ON_MESSAGE(CHAT_ID_FONT, OnFontButton)
    ON_MESSAGE(CHAT_ID_PROFILE, OnProfileCard)
    ON_MESSAGE(CHAT_ID_MORE, OnMessageManager)
    ON_MESSAGE(CHAT_ID_PAGE_UP, OnPageUp)
    ON_MESSAGE(CHAT_ID_PAGE_DOWN, OnPageDown)
    ON_MESSAGE(CHAT_ID_PAGE_FIRST, OnPageFirst)
    ON_MESSAGE(CHAT_ID_PAGE_LAST, OnPageLast)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipNeedText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipNeedText)
    ON_WM_TIMER()
    ON_WM_SIZE()
END_MESSAGE_MAP()

static ChatFont g_defaultChatFont;
// Points at the built-in record until ChatSetFontRecord gives another one.
static ChatFont* g_chatFont = &g_defaultChatFont;

ChatFont* ChatFontRecord()
{
    return g_chatFont;
}

void ChatSetFontRecord(ChatFont* font)
{
    // A NULL argument brings back the built-in record, so ChatFontRecord never returns NULL.
    g_chatFont = font != NULL ? font : &g_defaultChatFont;
}

CChat::CChat() : CDialog(IDD_CHAT)
{
    // Both fonts are made before any window exists. SetDefaultFormat later hands textFont to every
    // rich edit.
    titleFont.CreateFontW(15, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    textFont.CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    // The session is bound to the engine once, for the dialog's whole life; CreateChat only sets
    // the peer.
    session_.Bind(ChatRealEngine(), this, this);
}

CChat::~CChat()
{
    // The smiley control was made in LoadState and may be NULL if it could not be created.
    if (smileyInserter != NULL)
        smileyInserter->Release();
    if (m_hWnd != NULL)
        DestroyWindow();
    // The window and its children are destroyed first; only then is the side object deleted, and
    // its transfer list is one of those children.
    ChatCommandsDetach(this);
}

BOOL CChat::CreateChat(const ChatPeerSpec& peer)
{
    // The peer goes in before Create, because Create runs OnInitDialog, which reads the caption
    // and the room flag from the session.
    session_.SetPeer(peer);
    // Modeless and without a parent, so the window lives until the destructor destroys it.
    return Create(IDD_CHAT, NULL);
}

void CChat::SetDefaultFormat(CRichEditCtrl& edit)
{
    edit.SetFont(&textFont, FALSE);
    CHARFORMAT2W format = {};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_COLOR;
    format.dwEffects = 0;
    // 180 twips is 9 points, the same size the closing comment gives for the text already in the
    // control.
    format.yHeight = 180;
    format.crTextColor = RGB(0, 0, 0);
    format.bCharSet = GB2312_CHARSET;
    lstrcpyW(format.szFaceName, L"宋体");
    edit.SetDefaultCharFormat(format);
    // The font's height of 12 is a cell height, which the rich edit turns
    // into a negative size on the text it already holds, the closing
    // paragraph mark included: its RTF would end in "\fs-18". That text
    // takes the same 9 points.
    edit.SendMessage(EM_SETCHARFORMAT, SCF_ALL, (LPARAM)&format);
}

// A folder of the skin ("" when the skin path cannot be made).
static CString SkinFolder(const wchar_t* name)
{
    // GetSkinPath returns an allocated string; it is copied into the CString and then freed.
    wchar_t* path = GetSkinPath(name);
    CString folder = path != NULL ? path : L"";
    free(path);
    return folder;
}

// A smiley control of the window's own; NULL when it cannot be made.
static IBlinkfaceCtrl* CreateSmileyInserter()
{
    IBlinkfaceCtrl* smiley = NULL;
    // On failure the window has no smiley control. OnPickFace checks for NULL before it inserts an
    // animated face.
    if (FAILED(CoCreateInstance(CLSID_BlinkfaceCtrl, NULL, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_IBlinkfaceCtrl, (void**)&smiley)))
        return NULL;
    return smiley;
}

void CChat::AddBackground(const CString& caption)
{
    skin.Attach(this, FALSE, TRUE, TRUE);
    skin.SetTitle(caption);
    // Three bands over the full width: the top from y 28 to 78, the middle from 78 to 50 above the
    // bottom, and the bottom band below that.
    skin.AddArea(1, 28, -1, 78, 85, 10);
    skin.AddArea(1, 78, -1, -50, 10, 10);
    skin.AddArea(1, -50, -1, -1, 10, 15);
    skin.AddLine(100, 1, 76, -1, 77, 96, TRUE, FALSE, FALSE);
    skin.AddLine(100, 1, 77, -1, 78, 93, TRUE, FALSE, FALSE);
    // Ids 31, 32 and 33 are the format bar's strip and its two lines under it. PlaceFormatBar
    // finds them by these ids when the splitter moves. With the splitter's default bottom of -149,
    // the strip spans -149 to -125, then the lines take -125 and -124.
    skin.AddGradientRect(31, 1, -149, -CHAT_SIDE_NARROW, -125, TRUE, 40, 10);
    skin.AddLine(32, 1, -125, -CHAT_SIDE_NARROW, -124, 80, TRUE, FALSE, FALSE);
    skin.AddLine(33, 1, -124, -CHAT_SIDE_NARROW, -123, 96, TRUE, FALSE, FALSE);
    skin.m_minTrackWidth = 545;
    skin.m_minTrackHeight = CHAT_MIN_HEIGHT;
}

void CChat::AddSplitter()
{
    // If the dialog template has no splitter placeholder, nothing is anchored, but splitterY is
    // still set below.
    CWnd* placeholder = GetDlgItem(IDC_CHAT_SPLITTER);
    if (placeholder != NULL) {
        placeholder->ModifyStyle(0, SS_NOTIFY);
        splitter.SubclassWindow(placeholder->m_hWnd);
        splitter.SetDialog(this);
        splitter.SetMargins(splitterUpperMin, splitterLowerMin);
        splitter.SetPlainLook(TRUE);
        // The splitter is 5 pixels tall, from 154 to 149 above the bottom. The view ends at -154
        // and the format bar starts at -149.
        skin.AnchorYSplitter(&splitter, IDC_CHAT_SPLITTER, -154, -CHAT_SIDE_NARROW, -149);
    }
    CRect client;
    GetClientRect(&client);
    // splitterY is an absolute y from the top. For a 600-pixel client it is 446.
    splitterY = client.Height() - 154;
}

BOOL CChat::OnInitDialog()
{
    CDialog::OnInitDialog();
    // 1. Locks (the session keeps the receipt table); 2. the caption.
    session_.OpenLocks();
    CString caption = session_.CaptionText();
    if (!session_.IsRoom())
        SetWindowText(caption);
    // 3. Skin and background; 4. the splitter.
    AddBackground(caption);
    AddSplitter();
    // 5.-7. Status line, toolbar, buttons, side panel, rich edits; 9. tips.
    AddToolbar();
    CreateRichEdits();
    AddSidePanel();
    // Runs after the rich edits and the side panel exist. It gives the window its CChatSide and,
    // except in rooms, the transfer list.
    ChatCommandsAttach(this);
    AddTips();
    EnableToolTips(TRUE);
    // Must come after AddToolbar. ApplyFontSettings latches the bold, italic and underline
    // buttons, and LatchButton finds nothing before they are added.
    LoadState();
    // 13. A room's caption waits for its name; 14. every child in its
    // place before the window shows.
    if (session_.IsRoom())
        SetTimer(CHAT_TIMER_ROOM_CAPTION, 20, NULL);
    skin.PlaceAnchoredWindows();
    CenterWindow();
    // The window is made hidden: the input takes the focus only when the
    // user brings the chat up (BringUp), never from the window typed in.
    return FALSE;
}

void CChat::LoadState()
{
    // 10. Fonts, card, icon, page number.
    ApplyFontSettings();
    UpdateContactInfo();
    UpdateStateIcon();
    // PageCommand reads the page number from this box.
    pageEdit.SetWindowText(L"1");
    // 11. Folders (the face pictures are read when the picker first opens);
    // 12. the window's own smiley control.
    faceFolder = SkinFolder(L"Face");
    captureFolder = SkinFolder(L"CatchScreen");
    smileyInserter = CreateSmileyInserter();
}

// Where the history tab's page view stands.
static const RECT kHistoryViewPlace = {-358, 100, -1, -31};

void CChat::CreateRichEdit(COleRichEditCtrl* edit, int id, const RECT& place, BOOL readOnly)
{
    const DWORD style = 0x50201144;
    CRect client;
    GetClientRect(&client);
    // Negative coordinates are resolved against the current client size for the first placement.
    // The anchor keeps the same place in later resizes.
    CRect r = SkinResolveRect(place, client.Width(), client.Height());
    edit->Create(style, r, this, id);
    edit->SetOwner(this);
    SetDefaultFormat(*edit);
    if (readOnly)
        edit->SetReadOnly(TRUE);
    // The skin scroll frame wraps the edit. When a frame exists, it is anchored instead of the
    // edit, because the frame is the window that moves.
    AttachSkinScrollBars(edit, new CSkinScrollWnd);
    CSkinScrollWnd* frame = SkinScrollFrameOf(edit->m_hWnd);
    skin.AnchorScrollWnd(frame != NULL ? (CWnd*)frame : (CWnd*)edit, id, place.left, place.top, place.right,
                         place.bottom);
}

void CChat::CreateRichEdits()
{
    // The view ends where the splitter starts (-154). The input starts 31 pixels below that (-154
    // + 31 = -123), the same offset OnSplitterMoved keeps.
    CreateRichEdit(&view, IDC_CHAT_VIEW, RECT{8, 78, -CHAT_SIDE_NARROW, -154}, TRUE);
    CreateRichEdit(&input, IDC_CHAT_INPUT, RECT{1, -123, -CHAT_SIDE_NARROW, -31}, FALSE);
    COLORREF background = GetSampledBkColour();
    view.SendMessage(EM_SETBKGNDCOLOR, 0, background);
    view.SendMessage(EM_AUTOURLDETECT, TRUE, 0);
    view.SetEventMask(view.GetEventMask() | ENM_LINK);
    view.SendMessage(EM_SETOPTIONS, ECOOP_OR, ECO_AUTOVSCROLL);
    // -1 lifts the rich edit's default limit on text length, for both the view and the input.
    view.SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)-1);
    input.SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)-1);
    PrimeView();
}

void CChat::PrimeView()
{
    // A rich edit's first text makes it realise its fonts and its OLE
    // interface, and the first header reads the time zone (some 5 ms under
    // Wine together): paid here, with the window, rather than by the first
    // message. Frozen as a message's append is.
    view.FreezeRedraw();
    // A header for the peer at the current time. If it cannot be made, a single space is used so
    // each template still gets text.
    char* header = ChatHeaderText(session_.PeerName() != NULL ? session_.PeerName() : "", time(NULL), FALSE);
    for (const char* rtfTemplate : {PeerRtfTemplate, BodyRtfTemplate}) {
        const char* text = header != NULL ? header : " ";
        char* rtf = ChatFillRtfTemplate(rtfTemplate, text, (int)strlen(text));
        if (rtf != NULL)
            view.ReplaceRangeRtf(rtf, (int)strlen(rtf), 0, -1);
        free(rtf);
        if (rtfTemplate == PeerRtfTemplate)
            TakeLineFont();
    }
    free(header);
    // The priming text is cleared, so the user never sees it.
    view.SetWindowText(L"");
    view.ThawRedraw();
    view.LearnTableFonts(); // a peer's bodies bring its rich edit's table
}

void CChat::TakeLineFont()
{
    // The font the lines' table gives, as this rich edit reads the table:
    // each line then goes in without the table and keeps that look.
    CHARFORMAT2W font;
    // If the font at position 0 cannot be read, no line font is set.
    if (view.FontAt(0, &font))
        view.SetLineFont(ChatRtfFontTable, font);
}

void CChat::EnsureScratch()
{
    // Made on first need and only once the dialog window exists; later calls return at once.
    if (scratch.m_hWnd != NULL || m_hWnd == NULL)
        return;
    // Hidden and tiny, but it uses the same default format as the visible edits.
    scratch.Create(0x50200144 & ~WS_VISIBLE, CRect(0, 0, 10, 10), this, IDC_CHAT_SCRATCH);
    SetDefaultFormat(scratch);
    scratch.SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)-1);
}

void CChat::EnsureHistoryView()
{
    // Made on the first history page, not at start-up. ShowHistoryPage and LoadHistoryPage both
    // call this first.
    if (historyView.m_hWnd != NULL || m_hWnd == NULL)
        return;
    // A column 358 pixels wide at the right, from y 100 to 31 above the bottom.
    CreateRichEdit(&historyView, IDC_CHAT_HISTORY_VIEW, kHistoryViewPlace, TRUE);
    historyView.SendMessage(EM_SETBKGNDCOLOR, 0, GetSampledBkColour());
    historyView.SetEventMask(historyView.GetEventMask() | ENM_LINK);
    historyView.SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)-1);
    CSkinScrollWnd* historyFrame = SkinScrollFrameOf(historyView.m_hWnd);
    // The frame is hidden when there is one, because it holds the edit. Otherwise the edit itself
    // is hidden.
    if (historyFrame != NULL)
        historyFrame->ShowWindow(SW_HIDE);
    else
        historyView.ShowWindow(SW_HIDE);
}

void CChat::AddFormatButtons()
{
    struct FormatButton {
        int id;
        const wchar_t* icon;
        BOOL oneToOneOnly;
    };
    static const FormatButton kButtons[] = {
        {CHAT_ID_FACE, L"ChatDlgSkin\\Emotion.png", FALSE},    {CHAT_ID_SHAKE, L"ChatDlgSkin\\Shake.png", TRUE},
        {CHAT_ID_FONT, L"ChatDlgSkin\\Font.png", FALSE},       {CHAT_ID_BOLD, L"ChatDlgSkin\\Bold.png", FALSE},
        {CHAT_ID_ITALIC, L"ChatDlgSkin\\Italic.png", FALSE},   {CHAT_ID_UNDERLINE, L"ChatDlgSkin\\Underline.png", FALSE},
        {CHAT_ID_COLOUR, L"ChatDlgSkin\\Color.png", FALSE},    {CHAT_ID_CAPTURE, L"ChatDlgSkin\\ScCapt.png", FALSE},
    };
    // Buttons are 26 wide on a 36-pixel step. In a room the shake button is skipped, so the
    // buttons after it shift left. The history button lands at 15 + 8×36 = 303 in a one-to-one
    // chat, or at 267 in a room.
    int x = 15;
    m_formatButtonCount = 0;
    for (const FormatButton& b : kButtons) {
        if (b.oneToOneOnly && session_.IsRoom())
            continue;
        skin.AddNormalButtonEx(b.id, x, -148, 26, 22, b.icon, 4, L"", 0, 0, NULL);
        x += 36;
        m_formatButtonCount++;
    }
    skin.AddNormalButtonEx(CHAT_ID_HISTORY, x, -148, 79, 22, L"ChatDlgSkin\\Record.png", 4, L"聊天记录", 27, 6, NULL);
    // The count includes the history button: 9 in a one-to-one chat, 8 in a room.
    m_formatButtonCount++;
}

void CChat::AddToolbar()
{
    skin.AddEditbtn(20, 23, -75, 42, TRUE);
    // PreTranslateMessage ends this element's edit on the keys the session names.
    statusElement = skin.FindButton(SKIN_ID_STATUS_ELEMENT);
    // Mail, file transfer and group buttons are added only to one-to-one chats.
    if (!session_.IsRoom()) {
        skin.AddNormalButton(CHAT_ID_MAIL, 12, 43, 85, 30, L"ChatDlgSkin\\MailBtn.png", 4, 3, L"发送邮件", 32, 9);
        skin.AddNormalButton(CHAT_ID_SEND_FILE, 102, 43, 85, 30, L"ChatDlgSkin\\SendfileBtn.png", 4, 3, L"传输文件",
                             32, 9);
        skin.AddNormalButton(CHAT_ID_GROUP, 192, 43, 97, 30, L"ChatDlgSkin\\GChatBtn.png", 4, 3, L"添加讨论组", 32,
                             9);
    }
    AddFormatButtons();
    CRect client;
    GetClientRect(&client);
    SetSkinSidePanelSwitch(FALSE);
    // The side switch is 60 pixels tall, starting 80 pixels above the middle. OnSize keeps it at
    // cy/2 - 80 to cy/2 - 20.
    CImageButton* side = skin.AddImageButton(CHAT_ID_HIDE_SIDE, -CHAT_SIDE_NARROW, client.Height() / 2 - 80, 8, 60,
                                             L"ChatDlgSkin\\Add_in_Normal.png", L"ChatDlgSkin\\Add_in_Normal.png",
                                             L"ChatDlgSkin\\Add_in_Hover.png", L"ChatDlgSkin\\Add_out_Hover.png", L"",
                                             0, 0);
    if (side != NULL)
        side->m_toggleLook = 1;
    skin.AddImageButton(CHAT_ID_SEND, -225, -28, 61, 23, L"ChatDlgSkin\\SendMessage.png",
                        L"ChatDlgSkin\\SendMessage_hover.png", L"ChatDlgSkin\\SendMessage_click.png", L"", L"", 0, 0);
    skin.AddImageButton(CHAT_ID_CLOSE, -295, -28, 61, 23, L"ChatDlgSkin\\ChatCancelBtn_Normal.png",
                        L"ChatDlgSkin\\ChatCancelBtn_Hover.png", L"ChatDlgSkin\\ChatCancelBtn_Down.png", L"", L"", 0,
                        0);
}

void CChat::AddTips()
{
    struct Tip {
        int id;
        const wchar_t* text;
        BOOL oneToOneOnly;
    };
    static const Tip kTips[] = {
        {CHAT_ID_FACE, L"选择表情", FALSE},       {CHAT_ID_SHAKE, L"向好友发送窗口抖动", TRUE},
        {CHAT_ID_FONT, L"设置字体", FALSE},       {CHAT_ID_BOLD, L"设置粗体", FALSE},
        {CHAT_ID_ITALIC, L"设置斜体", FALSE},     {CHAT_ID_UNDERLINE, L"设置下划线", FALSE},
        {CHAT_ID_COLOUR, L"设置字体颜色", FALSE}, {CHAT_ID_CAPTURE, L"屏幕截图", FALSE},
        {CHAT_ID_HISTORY, L"聊天记录", FALSE},    {CHAT_ID_MAIL, L"发送邮件", FALSE},
        {CHAT_ID_GROUP, L"添加讨论组", FALSE},    {CHAT_ID_SEND_FILE, L"传输文件", TRUE},
        {CHAT_ID_MORE, L"消息管理器", FALSE},     {CHAT_ID_PAGE_UP, L"上一页", FALSE},
        {CHAT_ID_PAGE_DOWN, L"下一页", FALSE},    {CHAT_ID_PAGE_FIRST, L"第一页", FALSE},
        {CHAT_ID_PAGE_LAST, L"最后页", FALSE},    {CHAT_ID_HIDE_SIDE, L"隐藏侧边", FALSE},
    };
    for (const Tip& t : kTips) {
        // In a room, the tips for shake and file transfer are skipped, matching the buttons that
        // are not there.
        if (t.oneToOneOnly && session_.IsRoom())
            continue;
        CString key;
        // Keys are the decimal ids as text. TipText builds its key the same way.
        key.Format(L"%d", t.id);
        tipTable.SetAt(key, t.text);
    }
    AddCaptionButtonTips(tipTable);
}

CString CChat::TipText(int id) const
{
    CString key, text;
    key.Format(L"%d", id);
    // An id with no tip gives an empty string.
    return tipTable.Lookup(key, text) ? text : CString();
}

INT_PTR CChat::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    return SkinToolHitTest(skin, m_hWnd, point, info);
}

BOOL CChat::OnToolTipNeedText(UINT, NMHDR* header, LRESULT* result)
{
    SkinToolTipText(skin, m_hWnd, tipTable, header, result);
    // TRUE marks the tooltip request as handled.
    return TRUE;
}

void CChat::PlaceFormatBar(int y)
{
    // Only these ids follow the splitter. The mail, file and group buttons at the top stay where
    // they are.
    static const int kFormatIds[] = {CHAT_ID_FACE,      CHAT_ID_SHAKE,  CHAT_ID_FONT,    CHAT_ID_BOLD,   CHAT_ID_ITALIC,
                                     CHAT_ID_UNDERLINE, CHAT_ID_COLOUR, CHAT_ID_CAPTURE, CHAT_ID_HISTORY};
    CRect client;
    GetClientRect(&client);
    // Rooms get a shorter button height: 16 pixels from y, against 23.
    int buttonBottom = session_.IsRoom() ? y + 16 : y + 23;
    for (CControlBase* e : skin.ClickableElements()) {
        if (std::find(std::begin(kFormatIds), std::end(kFormatIds), e->m_id) == std::end(kFormatIds))
            continue;
        e->m_given.top = y + 1;
        e->m_given.bottom = buttonBottom;
        // Re-resolved at once so each moved button's rectangle is right before the next paint.
        e->Resolve(client.Width(), client.Height());
    }
    // With y = -149 this gives the strip -149 to -125 and the lines -125 and -124, the same places
    // AddBackground set.
    for (SkinGradientRect* g : skin.m_gradients)
        if (g->id == 31) {
            g->top = y;
            g->bottom = y + 24;
        }
    for (SkinLine* l : skin.m_lines) {
        if (l->id == 32) {
            l->top = y + 24;
            l->bottom = y + 25;
        } else if (l->id == 33) {
            l->top = y + 25;
            l->bottom = y + 26;
        }
    }
}

LRESULT CChat::OnSplitterMoved(WPARAM wParam, LPARAM lParam)
{
    CRect client;
    GetClientRect(&client);
    int h = client.Height();
    // wParam and lParam are the splitter's absolute top and bottom. Subtracting the height makes
    // them anchor values measured from the bottom. For h = 600, a top of 446 becomes -154.
    int top = (int)wParam - h, bottom = (int)lParam - h; // from the bottom edge
    int oldY = splitterY;
    for (SkinAnchor* a : skin.m_anchors) {
        if (a->key == IDC_CHAT_VIEW) {
            a->rect.bottom = top;
        } else if (a->key == IDC_CHAT_INPUT) {
            // The input keeps starting 31 pixels below the splitter's top, leaving room for the
            // format bar.
            a->rect.top = top + 31;
        } else if (a->key == IDC_CHAT_SPLITTER) {
            a->rect.top = top;
            a->rect.bottom = bottom;
        }
    }
    PlaceFormatBar(bottom);
    // Stored as absolute y, like the value AddSplitter sets.
    splitterY = (int)wParam;
    // The strip covers 5 pixels above the higher of the old and new positions, down to 36 pixels
    // below the lower one.
    int from = (oldY < splitterY ? oldY : splitterY) - 5;
    int to = (oldY > splitterY ? oldY : splitterY) + 36;
    CRect strip(0, from, client.Width(), to);
    InvalidateRect(&strip, FALSE);
    Invalidate(FALSE);
    return 0;
}

LRESULT CChat::OnShrunk(WPARAM, LPARAM)
{
    const SkinAnchor* a = skin.FindAnchor(IDC_CHAT_SPLITTER);
    if (a == NULL)
        return 0;
    CRect client;
    GetClientRect(&client);
    // The anchor's top is resolved against the height. A splitter whose top would sit above
    // CHAT_SPLITTER_UPPER_MIN is moved down to it, with the usual 5-pixel height.
    int top = SkinResolveNegative(a->rect.top, client.Height());
    if (top < CHAT_SPLITTER_UPPER_MIN)
        OnSplitterMoved(CHAT_SPLITTER_UPPER_MIN, CHAT_SPLITTER_UPPER_MIN + 5);
    return 0;
}

void CChat::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // Sizes can arrive before the skin is attached in OnInitDialog, and while minimized. Both
    // cases are skipped.
    if (type == SIZE_MINIMIZED || skin.m_hWnd == NULL)
        return;
    const SkinAnchor* a = skin.FindAnchor(IDC_CHAT_SPLITTER);
    // Posted, so OnShrunk moves the splitter after this resize has been handled.
    if (a != NULL && SkinResolveNegative(a->rect.top, cy) < CHAT_SPLITTER_UPPER_MIN)
        PostMessage(WM_SPLITTER_SIZED, 0, 0);
    // The side switch stays at half the height.
    for (CControlBase* e : skin.ClickableElements())
        if (e->m_id == CHAT_ID_HIDE_SIDE) {
            e->m_given.top = cy / 2 - 80;
            e->m_given.bottom = cy / 2 - 20;
            e->Resolve(cx, cy);
        }
}

BOOL CChat::PreTranslateMessage(MSG* msg)
{
    if (statusElement != NULL && ChatSessionKeyEndsStatusEdit(msg->message, msg->wParam))
        statusElement->EndEdit();
    // The high bit of GetKeyState means the key is down. Either Ctrl key, or the generic one,
    // counts.
    bool control = (::GetKeyState(VK_LCONTROL) & 0x8000) || (::GetKeyState(VK_RCONTROL) & 0x8000) ||
                   (::GetKeyState(VK_CONTROL) & 0x8000);
    switch (session_.KeyAction(msg->message, msg->wParam, control)) {
    case CHAT_KEY_SEND:
        // The same path as the send button, with both arguments set to 1.
        OnSendMessage(1, 1);
        return TRUE;
    case CHAT_KEY_CLOSE:
        SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    default:
        return CDialog::PreTranslateMessage(msg);
    }
}

void CChat::HideChat()
{
    // The view is emptied only when the session asks for it. The window is hidden, not destroyed,
    // on each of the three close routes.
    if (session_.CloseEmptiesView())
        view.SetWindowText(L"");
    ShowWindow(SW_HIDE);
    ReturnAppMainWindow(m_hWnd);
}

LRESULT CChat::OnSkinClose(WPARAM, LPARAM)
{
    HideChat();
    return 0;
}

LRESULT CChat::OnCloseButton(WPARAM, LPARAM)
{
    HideChat();
    return 0;
}

void CChat::OnCancel()
{
    HideChat();
}

void CChat::OnRoomCaptionTick()
{
    CString text = session_.RoomCaptionText();
    SetWindowText(text);
    // Each tick sets the system caption. The skin's title is set, and the timer stopped, only once
    // the room's name is non-empty.
    if (session_.RoomName()[0] != '\0') {
        skin.SetTitle(text);
        Invalidate(FALSE);
        KillTimer(CHAT_TIMER_ROOM_CAPTION);
    }
}

void CChat::OnTimer(UINT_PTR id)
{
    switch (id) {
    case CHAT_TIMER_ROOM_CAPTION:
        OnRoomCaptionTick();
        break;
    case CHAT_TIMER_MESSAGE_LOG:
        // The timer stops when LogTick reports that it is done.
        if (session_.LogTick())
            StopLogTimer();
        break;
    case CHAT_TIMER_SHAKE:
        OnShakeTick();
        break;
    default:
        CDialog::OnTimer(id);
        break;
    }
}

LRESULT CChat::OnSendFileMessage(WPARAM, LPARAM)
{
    OnSendFile();
    return 0;
}

LRESULT CChat::OnTabSelect(WPARAM, LPARAM lParam)
{
    // The tab control's zero-based index becomes OnSideTab's id (index 0 → tab 1). The second
    // argument is 1 here; the transfer side's calls pass 0.
    return OnSideTab((WPARAM)(lParam + 1), 1);
}
