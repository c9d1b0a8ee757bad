/*
 * chat_commands.cpp - CChat's toolbar commands, fonts, history pages and the
 * chat side of file transfer: the face picker, the discussion group with the
 * peer, mail to the peer, the screen capture, bold, italic, underline,
 * colour and font with font.dat, the profile card, the message manager, the
 * pages of stored history, sending a file, and what the transfer threads
 * report (through the window's CChatTransfers).
 */
#include "conversation/chat_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "conversation/capture_dlg.h"
#include "conversation/chat_mail.h"
#include "conversation/chat_transfers.h"
#include "conversation/face_aliases.h"
#include "conversation/face_picker.h"
#include "conversation/history_body.h"
#include "conversation/history_page_view.h"
#include "conversation/history_pager.h"
#include "conversation/history_rtf.h"
#include "conversation/history_viewer.h"
#include "conversation/transfer_panels.h"
#include "foundation/foundation.h"
#include "shell/contact_dialogs.h"
#include "shell/face_sheet.h"
#include "shell/font_settings.h"
#include "smiley/blinkface.h"
#include "conversation/chat_rtf.h"

// Log codes of the commands whose windows belong to other parts.
// Colour of the pager's labels.
static const COLORREF CHAT_PAGER_TEXT_COLOUR = 0x774907;

// Appends the own header (the own name, else the jid) at when to view.
static void AppendOwnHeaderAt(CChat* chat, COleRichEditCtrl* view, time_t when, BOOL historyRow)
{
    char* name = chat->Session().OwnName();
    chat->AppendOwnHeader(view, name != NULL ? name : "", when, historyRow);
    free(name);
}

// --- the chat window as the transfer side sees it -------------------------

class CChatSide : public ChatTransferView {
public:
    explicit CChatSide(CChat* chat) : m_chat(chat), transfers(ChatTransferOwner(chat), this) {}
    HWND TransferWindow() override { return m_chat->m_hWnd; }
    CSendFileCtrl* TransferList() override { return host.m_hWnd != NULL ? &host : NULL; }
    COleRichEditCtrl* ConversationView() override { return &m_chat->View(); }
    void AppendTransferNotice(const char* text) override { m_chat->AppendNotice(time(NULL), &m_chat->View(), text); }
    void AppendOwnHeader() override { AppendOwnHeaderAt(m_chat, &m_chat->View(), time(NULL), FALSE); }
    void AppendPeerHeader() override
    {
        m_chat->AppendPeerHeader(&m_chat->View(), m_chat->Session().PeerName() ? m_chat->Session().PeerName() : "", time(NULL), FALSE);
    }
    void AppendOwnBody(const char* text) override
    {
        char* rtf = ChatFillRtfTemplate(BodyRtfTemplate, text, (int)strlen(text));
        if (rtf != NULL)
            m_chat->View().AppendRtf(rtf, (int)strlen(rtf), FALSE);
        free(rtf);
    }
    void ShowTransferTab() override
    {
        if (!m_chat->Session().SideWide())
            m_chat->OnHistoryButton(0, 0);
        m_chat->OnSideTab(2, 0);
    }
    void ShowHistoryTab() override
    {
        m_chat->OnSideTab(m_chat->Session().HistoryTab(), 0);
        if (m_chat->Session().SideWide())
            m_chat->OnHistoryButton(0, 0);
    }

    CChat* m_chat;
    CSendFileCtrl host;
    CChatTransfers transfers;
    HistoryPager pager = {};
};

void ChatCommandsAttach(CChat* chat)
{
    if (chat->Side() != NULL)
        return;
    CChatSide* side = new CChatSide(chat);
    chat->AttachSide(side, NULL);
    if (chat->Session().IsRoom())
        return; // rooms send no files
    CSendFileCtrl& host = side->host;
    if (!host.CStatic::Create(L"", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 200, 200), chat, IDC_CHAT_TRANSFERS) ||
        !host.Create(chat, ChatTransferOwner(chat)))
        return;
    chat->AttachSide(side, &host);
    chat->Skin().AnchorSendFileCtrl(&host);
}

void ChatCommandsDetach(CChat* chat)
{
    CChatSide* side = chat->Side();
    chat->AttachSide(NULL, NULL);
    delete side;
}

void CChat::AttachSide(CChatSide* newSide, CWnd* list)
{
    side = newSide;
    transferList = list;
}

// --- transfers ------------------------------------------------------------

void CChat::OnSendFile()
{
    if (side != NULL && !session_.IsRoom())
        side->transfers.OnSendFile();
}

void CChat::OnTransferSignal(const SendDataRecord* record)
{
    if (side != NULL)
        side->transfers.OnTransferSignal(record);
    else
        ChatTransfersSignal(ChatTransferOwner(this), record);
}

LRESULT CChat::OnTransferReport(WPARAM wParam, LPARAM lParam)
{
    if (side != NULL)
        return side->transfers.OnReport(wParam, lParam);
    ChatTransfersDropReport(lParam);
    return 0;
}

LRESULT CChat::OnTransferMessage(WPARAM wParam, LPARAM lParam)
{
    const MSG* current = GetCurrentMessage();
    if (side == NULL || current == NULL)
        return 0;
    CChatTransfers& t = side->transfers;
    switch (current->message) {
    case WM_TRANSFER_SENDPANEL: return t.OnSendPanel(wParam, lParam);
    case WM_TRANSFER_CANCEL_SEND: return t.OnCancelSend(wParam, lParam);
    case WM_TRANSFER_CANCEL_RECEIVE: return t.OnCancelReceive(wParam, lParam);
    case WM_TRANSFER_REFUSE: return t.OnRefuse(wParam, lParam);
    case WM_TRANSFER_SAVE_AS:
    case WM_TRANSFER_RECEIVE: return t.OnReceive(wParam, lParam);
    case WM_LINK_TYPE2: return t.OnOpenFileLink(wParam, lParam);
    case WM_LINK_TYPE3: return t.OnOpenFolderLink(wParam, lParam);
    case WM_TRANSFER_LIST_EMPTY: return t.OnListEmpty(wParam, lParam);
    default: return 0;
    }
}

// --- toolbar commands ------------------------------------------------------

LRESULT CChat::OnPickFace(WPARAM, LPARAM)
{
    FaceImageTableLoad(AfxGetResourceHandle());
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    int result = RunFacePicker(m_hWnd, cursor.x - 15, cursor.y - 215);
    if (result >= 0 && result < FACE_COUNT) {
        CString path;
        path.Format(L"%s\\%03d.gif", (LPCWSTR)faceFolder, result);
        pickedFaces.push_back(std::make_pair(CString(ChatFaceCodes[result]), path));
        if (smileyInserter != NULL) {
            BSTR file = ::SysAllocString(path);
            smileyInserter->InsertAniSmiley((long)(LONG_PTR)input.m_hWnd, file, ::GetSysColor(COLOR_WINDOW), 0);
            ::SysFreeString(file);
        }
    }
    input.SetFocus();
    return 0;
}

LRESULT CChat::OnCreateGroup(WPARAM, LPARAM)
{
    if (!session_.MayCreateGroups()) {
        MessageBox(L"您被禁止建立新的讨论组", L"Vantri", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    ShowGroupCreation(this, session_.PeerJid(), session_.IsRoom() ? TRUE : FALSE);
    return 0;
}

LRESULT CChat::OnComposeMail(WPARAM, LPARAM)
{
    ChatComposeMail(session_.PeerJid());
    return 0;
}

LRESULT CChat::OnScreenCapture(WPARAM, LPARAM)
{
    {
        CCaptureDlg capture(this);
        capture.DoModal();
    }
    if (session_.TakeCapture()) {
        CString path = captureFolder + L"\\Capture.bmp";
        input.SetSel(-1, -1);
        input.InsertPicture(path);
    }
    input.SetFocus();
    return 0;
}

LRESULT CChat::OnProfileCard(WPARAM, LPARAM)
{
    ShowProfileCard(session_.PeerJid());
    return 0;
}

LRESULT CChat::OnMessageManager(WPARAM, LPARAM)
{
    ShowMessageManager(session_.PeerJid(), TRUE);
    return 0;
}

// --- fonts -----------------------------------------------------------------

// Presses or releases a format button's look.
static void LatchButton(CSkinDlg& skin, int id, BYTE on)
{
    CControlBase* button = skin.FindButton(id);
    if (button != NULL)
        button->m_latched = on;
}

// Toggles one of bold, italic, underline: the record, font.dat, the button
// and the input box's selection.
void CChat::ToggleFormat(int id, BYTE ChatFont::*flag, BYTE COleRichEditCtrl::*inputFlag,
                         void (COleRichEditCtrl::*apply)())
{
    ChatFont* font = ChatFontRecord();
    font->*flag = !(font->*flag);
    LatchButton(skin, id, font->*flag);
    SaveFont();
    input.*inputFlag = font->*flag;
    (input.*apply)();
    Invalidate(FALSE); // the button's look
    input.SetFocus();
}

LRESULT CChat::OnBold(WPARAM, LPARAM)
{
    ToggleFormat(CHAT_ID_BOLD, &ChatFont::bold, &COleRichEditCtrl::m_bold, &COleRichEditCtrl::SetBold);
    return 0;
}

LRESULT CChat::OnItalic(WPARAM, LPARAM)
{
    ToggleFormat(CHAT_ID_ITALIC, &ChatFont::italic, &COleRichEditCtrl::m_italic, &COleRichEditCtrl::SetItalic);
    return 0;
}

LRESULT CChat::OnUnderline(WPARAM, LPARAM)
{
    ToggleFormat(CHAT_ID_UNDERLINE, &ChatFont::underline, &COleRichEditCtrl::m_underline,
                 &COleRichEditCtrl::SetUnderline);
    return 0;
}

LRESULT CChat::OnFontColor(WPARAM, LPARAM)
{
    ChatFont* font = ChatFontRecord();
    CColorDialog dialog(font->colour, CC_FULLOPEN, this);
    if (dialog.DoModal() == IDOK) {
        font->colour = dialog.GetColor();
        SaveFont();
        input.SetFontColor(font->colour);
    }
    input.SetFocus();
    return 0;
}

LRESULT CChat::OnFontButton(WPARAM, LPARAM)
{
    ChatFont* font = ChatFontRecord();
    CFontDialog dialog(NULL, CF_SCREENFONTS | CF_PRINTERFONTS, NULL, this);
    if (dialog.DoModal() == IDOK) {
        if (dialog.IsUnderline() && !font->underline)
            OnUnderline(0, 0);
        CString face = dialog.GetFaceName();
        font->face = face.IsEmpty() ? CString(L"宋体") : face;
        input.SetFontFace(font->face);
        font->size = dialog.GetSize();
        SaveFont();
        input.SetFontSize(font->size);
    }
    input.SetFocus();
    return 0;
}

void CChat::ApplyFontSettings()
{
    ChatFont* font = ChatFontRecord();
    // Each flag that is set is toggled off and on again, so the record stays
    // set and the button shows pressed.
    struct {
        BYTE ChatFont::*flag;
        LRESULT (CChat::*toggle)(WPARAM, LPARAM);
    } toggles[] = {{&ChatFont::bold, &CChat::OnBold},
                   {&ChatFont::italic, &CChat::OnItalic},
                   {&ChatFont::underline, &CChat::OnUnderline}};
    for (const auto& t : toggles)
        if (font->*t.flag) {
            font->*t.flag = 0;
            (this->*t.toggle)(0, 0);
        }
    input.SetFontFace(font->face);
    input.SetFontColor(font->colour);
    input.SetFontSize(font->size);
}

void CChat::SaveFont()
{
    session_.SaveFont(*ChatFontRecord());
}

// --- history pages ----------------------------------------------------------

// A page being gathered for the history page view: its rows go in as few
// documents as they allow, the date separators' pictures marked for later.
struct HistoryPaneFill {
    CChat* chat;
    HistoryRtf rows;
    bool markLines; // separators' pictures as marks (else placed at once)
    int lineMarks;  // marks written
    bool replace;   // the next document replaces the view's text
};

// Streams what the page gathered so far into the view.
static void FlushHistoryRows(HistoryPaneFill* fill)
{
    std::string document = HistoryDocument(fill->rows);
    HistoryRtfClear(&fill->rows);
    if (document.empty())
        return;
    COleRichEditCtrl* view = &fill->chat->HistoryView();
    view->ReplaceRangeRtf(document.c_str(), (int)document.size(), fill->replace ? 0 : -1, -1);
    fill->replace = false;
}

// The date separator before a row of a new day: its text, its picture (or
// the picture's mark) and an empty green line.
static void AddHistorySeparator(HistoryPaneFill* fill, time_t when)
{
    CChat* chat = fill->chat;
    char* text = ChatDateText(when);
    HistoryAddSeparator(&fill->rows, text != NULL ? text : "");
    free(text);
    if (fill->markLines) {
        HistoryAddLineMark(&fill->rows);
        fill->lineMarks++;
    } else {
        FlushHistoryRows(fill);
        wchar_t* line = GetSkinPath(L"ChatDlgSkin\\HorizontalLine.bmp");
        if (line != NULL) {
            chat->HistoryView().SetSel(-1, -1);
            chat->HistoryView().InsertPicture(line);
            free(line);
        }
        HistoryAddHeader(&fill->rows, "", true);
    }
    chat->Session().DateWritten();
}

// One stored row into the page: a separator on a new day, the header (own
// name or the peer's, with the time), then the body as RTF or plain text.
static void HistoryRow(const ChatHistoryRow& row, void* userData)
{
    HistoryPaneFill* fill = (HistoryPaneFill*)userData;
    CChat* chat = fill->chat;
    char* header = ChatHeaderText(row.name, row.when, true);
    // A new day (or the page's first row) notes its date and gets its separator.
    bool separate = false;
    if (chat->Session().NewDay(row.when, false, &separate))
        AddHistorySeparator(fill, row.when);
    HistoryAddHeader(&fill->rows, header, row.own);
    free(header);
    const char* body = row.body;
    if (!HistoryBodyIsRtf(body, row.bodyType)) {
        HistoryAddPlain(&fill->rows, body);
    } else if (!HistoryAddRtfBody(&fill->rows, body)) {
        // A body the page cannot take in goes in as a document of its own.
        FlushHistoryRows(fill);
        if (body[0] != '\0') {
            chat->HistoryView().ReplaceRangeRtf(body, (int)strlen(body), fill->replace ? 0 : -1, -1);
            fill->replace = false;
        }
    }
}

// Fills the page view with page's rows in place of its text.
static void FillHistoryPage(HistoryPaneFill* fill, int page)
{
    CChat* chat = fill->chat;
    fill->lineMarks = 0;
    fill->replace = true;
    HistoryRtfClear(&fill->rows);
    chat->Session().AskForDate();
    chat->Session().HistoryPage(page, HistoryRow, fill);
    FlushHistoryRows(fill);
    if (fill->replace)
        chat->HistoryView().SetWindowText(L"");
}

// Loads page (0: none: the view is emptied) and sets the pager. The view
// neither draws nor scrolls while the page goes in, in place of the page
// it showed; one paint then shows it at its end.
static void ShowHistoryPage(CChat* chat, int page)
{
    chat->EnsureHistoryView();
    bool account = chat->Session().HasAccount();
    if (chat->Side() == NULL || page <= 0 || !account) {
        chat->HistoryView().SetWindowText(L"");
        if (chat->Side() == NULL)
            return;
    }
    HistoryPager& pager = chat->Side()->pager;
    CSkinDlg& skin = chat->Skin();
    skin.DisableButton(CHAT_ID_PAGE_FIRST, !pager.first);
    skin.DisableButton(CHAT_ID_PAGE_UP, !pager.previous);
    skin.DisableButton(CHAT_ID_PAGE_DOWN, !pager.next);
    skin.DisableButton(CHAT_ID_PAGE_LAST, !pager.last);
    if (page <= 0 || !account)
        return;
    CString number;
    number.Format(L"%d", page);
    chat->PageEdit().SetWindowText(number);
    DWORD events = HistoryPageViewBegin(&chat->HistoryView());
    HistoryPaneFill fill = {chat, HistoryRtf(), true, 0, true};
    FillHistoryPage(&fill, page);
    if (fill.lineMarks > 0 &&
        !HistoryPlaceLinePictures(&chat->HistoryView(), fill.lineMarks, L"ChatDlgSkin\\HorizontalLine.bmp")) {
        // A row's own text holds the mark: the page goes in again with each
        // separator's picture placed as it comes.
        fill.markLines = false;
        FillHistoryPage(&fill, page);
    }
    HistoryPageViewEnd(&chat->HistoryView(), events);
}

void CChat::LoadHistoryPage()
{
    EnsureHistoryView();
    int rows = 0, fullPages = 0;
    if (side == NULL || !session_.HistoryCount(&rows, &fullPages)) {
        historyView.SetWindowText(L"");
        return;
    }
    historyRowCount = rows;
    HistoryPagerOpen(&side->pager, historyRowCount, fullPages);
    if (historyRowCount <= 0) {
        historyView.SetWindowText(L"");
        return;
    }
    HistoryPagerLayout layout = HistoryPagerLayoutFor(side->pager.pageCount);
    CString count;
    count.Format(L"/%d页", side->pager.pageCount);
    skin.AddText(108, L"第", layout.prefixLabel.left, layout.prefixLabel.top, layout.prefixLabel.right,
                 layout.prefixLabel.bottom, L"宋体", 12, CHAT_PAGER_TEXT_COLOUR, FW_NORMAL);
    skin.AddText(109, L"页", layout.pageLabel.left, layout.pageLabel.top, layout.pageLabel.right,
                 layout.pageLabel.bottom, L"宋体", 12, CHAT_PAGER_TEXT_COLOUR, FW_NORMAL);
    skin.AddText(20, count, layout.countLabel.left, layout.countLabel.top, layout.countLabel.right,
                 layout.countLabel.bottom, L"宋体", 12, CHAT_PAGER_TEXT_COLOUR, FW_NORMAL);
    if (pageEdit.m_hWnd != NULL) {
        skin.AnchorEdit(&pageEdit, IDC_CHAT_PAGE_EDIT, layout.boxLeft, -26, layout.boxRight, -13);
        skin.PlaceAnchoredWindows(); // the box moves now, not at the next resize
    }
    ShowHistoryPage(this, side->pager.page);
    Invalidate(FALSE); // the labels of the page count (a page shows only its view and buttons anew)
}

// A page command: from the page box's number.
static LRESULT PageCommand(CChat* chat, int command)
{
    if (chat->Side() == NULL || chat->HistoryRowCount() <= 0)
        return 0;
    CString text = chat->PageEdit().m_hWnd != NULL ? chat->PageEdit().GetWindowText() : CString(L"1");
    int box = _wtoi(text);
    int page = HistoryPagerGo(&chat->Side()->pager, command, box);
    if (page > 0)
        ShowHistoryPage(chat, page);
    return 0;
}

LRESULT CChat::OnPageUp(WPARAM, LPARAM)
{
    return PageCommand(this, HISTORY_PAGE_UP);
}

LRESULT CChat::OnPageDown(WPARAM, LPARAM)
{
    return PageCommand(this, HISTORY_PAGE_DOWN);
}

LRESULT CChat::OnPageFirst(WPARAM, LPARAM)
{
    return PageCommand(this, HISTORY_PAGE_FIRST);
}

LRESULT CChat::OnPageLast(WPARAM, LPARAM)
{
    return PageCommand(this, HISTORY_PAGE_LAST);
}
