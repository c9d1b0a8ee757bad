// Benchmark of the chat window under Wine, each figure beside a bare rich
// edit doing the same append in the same run (the same RTF as the view
// streams in, into a text area as large as the chat view's, with the same
// smiley objects put in; its chat lines without their font table and the
// line font set at the end first where it has another, as the view does;
// both end with the same text, as the "view_chars"/"bare_chars" figures
// show).
// The bare edit paints as the chat's view does: drawing off while a
// message goes in, one posted scroll, and the paint when the loop runs.
// One figure a line, "name: value unit":
//   - opening a chat window (created, shown and painted), beside a skinned
//     dialog holding the same controls without the chat's logic;
//   - how long the face pictures take to decode behind the first window
//     (off the UI thread), and then, as for a client logged in for a
//     moment, showing an incoming one-line message with two smileys, the
//     first time its faces are seen and again, and a line with two other
//     faces not seen before;
//   - a view filled to 100 messages and then to 2,000 (the first argument;
//     two in five with a smiley): the next message at each size (the median
//     of several, each beside the bare edit's at the same size), and the
//     parts of such an append timed one by one (receipt, the header and
//     body's one append, thaw, the posted scroll with the paint), so that
//     whatever grows with the view shows, each beside the bare edit's
//     stream-in alone (redraw off) and its scroll with the paint of its
//     whole view (Wine's own floor for the part);
//   - how many smileys redraw while the full view scrolls a page;
//   - a burst of 1,000 messages (the second argument) from the peer into a
//     minimised window, all shown and receipted, beside the bare edit's
//     stream-ins with the same smileys put in and its painting off (Wine's
//     own floor; the bare edit on the screen, painted as the chat is, is
//     shown too);
//   - rounds of 1,000 received and then 1,000 sent lines (each sent line
//     marked by its receipt), the view cleared after each thousand: the
//     memory each message holds in the view, what stays after clearing,
//     the CPU per thousand received and the time (on the clock and on the
//     UI thread's CPU) of the first and last 100 sent lines, round after
//     round, beside a bare rich edit taking and clearing the same received
//     text, and the bare edit's first and last 100 of the same echoes
//     (own header and line appended, their marks put in; the growth of
//     Wine's rich edit itself), and the time the process heap takes for
//     the same blocks before and after the sent lines.
// Parts alone (see main): "--clear N" clearing a day's view of N messages
// on close, "--typing N" a key typed into an input of N characters,
// "--rounds R N" the rounds.
// Blinkface.dll must be registered in the prefix (run_chat_bench.sh).
#include <windows.h>
#include <richedit.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conversation/chat_card_layout.h"
#include "conversation/chat_dlg.h"
#include "conversation/chat_rtf.h"
#include "conversation/face_files.h"
#include "conversation/token_parse.h"
#include "conversation/rtf_picture.h"
#include "docformat/rtf_transform.h"
#include "engine/stanza_builders.h"
#include "engine/account.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "engine/tests/stanza_test_support.h"
#include "shell/inbound_backlog.h"
#include "foundation/client_config.h"
#include "foundation/precise_clock.h"
#include "smiley/blinkface.h"
#include "smiley/blinkface_prefetch.h"
#include "smiley/smiley_draw_notify.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_path.h"
#include "uikit/skin_scroll_wnd.h"
#include "tests/support/median.h"
#include "uikit/gallery_shot/gallery_shot.h"

namespace {

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PumpFor(double ms)
{
    double end = SysPreciseMs() + ms;
    while (SysPreciseMs() < end) {
        Pump();
        Sleep(5);
    }
}

std::string Gbk(const wchar_t* text)
{
    int size = WideCharToMultiByte(936, 0, text, -1, NULL, 0, NULL, NULL);
    std::string bytes(size > 1 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(936, 0, text, -1, &bytes[0], size, NULL, NULL);
    return bytes;
}

void Figure(const char* name, double value, const char* unit)
{
    printf("%s: %.2f %s\n", name, value, unit);
    fflush(stdout);
}

// A figure in ms beside its baseline and their ratio.
void FigureBeside(const char* name, double value, const char* bareName, double bare, const char* ratioName)
{
    Figure(name, value, "ms");
    Figure(bareName, bare, "ms");
    Figure(ratioName, bare > 0 ? value / bare : 0, "x");
}

// The chat view's line font (COleRichEditCtrl::SetLineFont), taken by
// BareRichEdit.
CHARFORMAT2W g_lineFont = {};

// A bare rich edit on screen beside the chat window, its text area as large
// as the chat view's (a paint's cost grows with the area it fills).
HWND BareRichEdit(CChat* chat)
{
    CRect window, view;
    chat->GetWindowRect(&window);
    chat->View().GetClientRect(&view);
    int width = view.Width() + GetSystemMetrics(SM_CXVSCROLL);
    HWND edit = CreateWindowExW(
        0, L"RichEdit20W", L"", WS_POPUP | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
        window.right + 10, window.top, width, view.Height(), NULL, NULL, GetModuleHandleW(NULL), NULL);
    SendMessageW(edit, EM_EXLIMITTEXT, 0, -1);
    SendMessageW(edit, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    g_lineFont = chat->View().LineFont();
    return edit;
}

// A window comparable to the chat window: a skinned dialog of the same
// template holding the same controls, made with the same skin elements
// (background areas and lines, the header's buttons, the format toolbar,
// the side toggle, send and close, the view and input as rich edits with
// skinned bars over a splitter, and the contact card of the narrow side
// area), but none of the chat's own logic (no session, engine, smiley
// control, fonts read from the settings, tips or commands).
class CComparableDlg : public CDialog {
public:
    CComparableDlg() : CDialog(IDD_CHAT) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        textFont_.CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
        AddBackground();
        AddButtons();
        AddEdits();
        AddCard();
        skin_.PlaceAnchoredWindows();
        return FALSE;
    }

private:
    void AddBackground()
    {
        skin_.Attach(this, FALSE, TRUE, TRUE);
        skin_.SetTitle(L"张三");
        skin_.AddArea(1, 28, -1, 78, 85, 10);
        skin_.AddArea(1, 78, -1, -50, 10, 10);
        skin_.AddArea(1, -50, -1, -1, 10, 15);
        skin_.AddLine(100, 1, 76, -1, 77, 96, TRUE, FALSE, FALSE);
        skin_.AddLine(100, 1, 77, -1, 78, 93, TRUE, FALSE, FALSE);
        skin_.AddGradientRect(31, 1, -149, -CHAT_SIDE_NARROW, -125, TRUE, 40, 10);
        skin_.AddLine(32, 1, -125, -CHAT_SIDE_NARROW, -124, 80, TRUE, FALSE, FALSE);
        skin_.AddLine(33, 1, -124, -CHAT_SIDE_NARROW, -123, 96, TRUE, FALSE, FALSE);
        CWnd* placeholder = GetDlgItem(IDC_CHAT_SPLITTER);
        if (placeholder != NULL) {
            placeholder->ModifyStyle(0, SS_NOTIFY);
            splitter_.SubclassWindow(placeholder->m_hWnd);
            splitter_.SetDialog(this);
            splitter_.SetPlainLook(TRUE);
            skin_.AnchorYSplitter(&splitter_, IDC_CHAT_SPLITTER, -154, -CHAT_SIDE_NARROW, -149);
        }
    }
    void AddButtons()
    {
        skin_.AddEditbtn(20, 23, -75, 42, TRUE);
        skin_.AddNormalButton(CHAT_ID_MAIL, 12, 43, 85, 30, L"ChatDlgSkin\\MailBtn.png", 4, 3, L"发送邮件", 32, 9);
        skin_.AddNormalButton(CHAT_ID_SEND_FILE, 102, 43, 85, 30, L"ChatDlgSkin\\SendfileBtn.png", 4, 3, L"传输文件",
                              32, 9);
        skin_.AddNormalButton(CHAT_ID_GROUP, 192, 43, 97, 30, L"ChatDlgSkin\\GChatBtn.png", 4, 3, L"添加讨论组", 32,
                              9);
        static const struct {
            int id;
            const wchar_t* icon;
        } kFormat[] = {
            {CHAT_ID_FACE, L"ChatDlgSkin\\Emotion.png"},   {CHAT_ID_SHAKE, L"ChatDlgSkin\\Shake.png"},
            {CHAT_ID_FONT, L"ChatDlgSkin\\Font.png"},      {CHAT_ID_BOLD, L"ChatDlgSkin\\Bold.png"},
            {CHAT_ID_ITALIC, L"ChatDlgSkin\\Italic.png"},  {CHAT_ID_UNDERLINE, L"ChatDlgSkin\\Underline.png"},
            {CHAT_ID_COLOUR, L"ChatDlgSkin\\Color.png"},   {CHAT_ID_CAPTURE, L"ChatDlgSkin\\ScCapt.png"},
        };
        int x = 15;
        for (const auto& b : kFormat) {
            skin_.AddNormalButtonEx(b.id, x, -148, 26, 22, b.icon, 4, L"", 0, 0, NULL);
            x += 36;
        }
        skin_.AddNormalButtonEx(CHAT_ID_HISTORY, x, -148, 79, 22, L"ChatDlgSkin\\Record.png", 4, L"聊天记录", 27, 6,
                                NULL);
        CRect client;
        GetClientRect(&client);
        skin_.AddImageButton(CHAT_ID_HIDE_SIDE, -CHAT_SIDE_NARROW, client.Height() / 2 - 80, 8, 60,
                             L"ChatDlgSkin\\Add_in_Normal.png", L"ChatDlgSkin\\Add_in_Normal.png",
                             L"ChatDlgSkin\\Add_in_Hover.png", L"ChatDlgSkin\\Add_out_Hover.png", L"", 0, 0);
        skin_.AddImageButton(CHAT_ID_SEND, -225, -28, 61, 23, L"ChatDlgSkin\\SendMessage.png",
                             L"ChatDlgSkin\\SendMessage_hover.png", L"ChatDlgSkin\\SendMessage_click.png", L"", L"", 0,
                             0);
        skin_.AddImageButton(CHAT_ID_CLOSE, -295, -28, 61, 23, L"ChatDlgSkin\\ChatCancelBtn_Normal.png",
                             L"ChatDlgSkin\\ChatCancelBtn_Hover.png", L"ChatDlgSkin\\ChatCancelBtn_Down.png", L"", L"",
                             0, 0);
    }
    void AddEdit(CRichEditCtrl* edit, int id, const RECT& place, BOOL readOnly)
    {
        CRect client;
        GetClientRect(&client);
        edit->Create(0x50201144, SkinResolveRect(place, client.Width(), client.Height()), this, id);
        edit->SetFont(&textFont_, FALSE);
        if (readOnly)
            edit->SetReadOnly(TRUE);
        AttachSkinScrollBars(edit, new CSkinScrollWnd);
        CSkinScrollWnd* frame = SkinScrollFrameOf(edit->m_hWnd);
        skin_.AnchorScrollWnd(frame != NULL ? (CWnd*)frame : (CWnd*)edit, id, place.left, place.top, place.right,
                              place.bottom);
    }
    void AddEdits()
    {
        AddEdit(&view_, IDC_CHAT_VIEW, RECT{8, 78, -CHAT_SIDE_NARROW, -154}, TRUE);
        AddEdit(&input_, IDC_CHAT_INPUT, RECT{1, -123, -CHAT_SIDE_NARROW, -31}, FALSE);
        view_.SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)-1);
        input_.SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)-1);
    }
    // The narrow side area's contact card: frame picture, avatar, the name
    // button, four labelled read-only fields.
    void AddCard()
    {
        static const int kLabelIds[4] = {32942, 32943, 32944, 32945};
        static const wchar_t* const kLabels[4] = {L"账号:", L"部门:", L"电话:", L"手机:"};
        static const int kFieldIds[4] = {IDC_CHAT_CARD_ACCOUNT, IDC_CHAT_CARD_DEPARTMENT, IDC_CHAT_CARD_PHONE,
                                         IDC_CHAT_CARD_MOBILE};
        static const char* const kTexts[4] = {"bob@example.com", "", "", ""};
        skin_.AddImage(19, L"ChatDlgSkin\\BKFrame.png", -122, 106, 0, 0);
        if (GetDlgItem(IDC_CHAT_AVATAR) != NULL)
            avatar_.SubclassDlgItem(IDC_CHAT_AVATAR, this);
        avatar_.ShowWindow(SW_SHOW);
        skin_.SetAvatar(IDC_CHAT_AVATAR, &avatar_, -117, 111, -41, 187, NULL);
        skin_.AddTextButton(CHAT_ID_PROFILE, -78, 225, 0, L"张三", 0, 3, 0);
        ChatCardLayout card;
        ChatCardLayoutMake(false, (int)strlen(kTexts[0]), 0, 4, &card);
        for (int i = 0; i < 4; i++) {
            const RECT& l = card.labels[i];
            skin_.AddText(kLabelIds[i], kLabels[i], l.left, l.top, l.right, l.bottom, L"宋体", 12, 0x774907,
                          FW_NORMAL);
            fields_[i].Create(0x50001104, CRect(0, 0, 10, 10), this, kFieldIds[i]);
            fields_[i].SetFont(&textFont_);
            fields_[i].SetReadOnly(TRUE);
            fields_[i].SetWindowText(CString::FromGbk(kTexts[i]));
            const RECT& f = card.fields[i];
            skin_.AnchorEdit(&fields_[i], kFieldIds[i], f.left, f.top, f.right, f.bottom);
        }
    }

    CSkinDlg skin_;
    CFont textFont_;
    CySplitterWnd splitter_;
    CRichEditCtrl view_, input_, fields_[4];
    CStatic avatar_;
};

// The comparable window made, shown and painted at the chat window's size
// and place; the milliseconds. The window is destroyed again.
double OpenComparableWindow(CChat* chat)
{
    CRect window;
    chat->GetWindowRect(&window);
    double start = SysPreciseMs();
    CComparableDlg dialog;
    if (!dialog.Create(IDD_CHAT, NULL))
        return -1;
    dialog.SetWindowPos((HWND)NULL, window.left + 40, window.top + 40, window.Width(), window.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    dialog.UpdateWindow();
    double ms = SysPreciseMs() - start;
    dialog.DestroyWindow();
    return ms;
}

struct StreamSource {
    const char* text;
    size_t length, at;
};

DWORD CALLBACK ReadSource(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done)
{
    StreamSource* source = (StreamSource*)cookie;
    size_t left = source->length - source->at;
    size_t take = left < (size_t)count ? left : (size_t)count;
    memcpy(buffer, source->text + source->at, take);
    source->at += take;
    *done = (LONG)take;
    return 0;
}

// A chat line as the view streams it in: without the lines' font table.
std::string ViewLine(const std::string& rtf)
{
    int length = 0;
    char* line = RtfWithoutFontTable(rtf.c_str(), (int)rtf.size(), ChatRtfFontTable, &length);
    std::string text = line != NULL ? std::string(line, (size_t)length) : rtf;
    free(line);
    return text;
}

// rtf streamed into edit at at (-1: the end). A chat line at the end
// (ViewLine: a document without a font table) gets the line font set at
// the end first where the end has another, as the chat's view does.
void BareStreamAt(HWND edit, long at, const std::string& rtf)
{
    StreamSource source = {rtf.c_str(), rtf.size(), 0};
    EDITSTREAM stream = {(DWORD_PTR)&source, 0, ReadSource};
    SendMessageW(edit, EM_SETSEL, (WPARAM)at, at);
    if (at < 0 && rtf.compare(0, 5, "{\\rtf") == 0 && rtf.find("{\\fonttbl") == std::string::npos) {
        CHARFORMAT2W end = {};
        end.cbSize = sizeof(end);
        SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&end);
        if (wcscmp(end.szFaceName, g_lineFont.szFaceName) != 0 || end.bCharSet != g_lineFont.bCharSet ||
            end.bPitchAndFamily != g_lineFont.bPitchAndFamily) {
            CHARFORMAT2W font = {};
            font.cbSize = sizeof(font);
            font.dwMask = CFM_FACE | CFM_CHARSET;
            wcscpy(font.szFaceName, g_lineFont.szFaceName);
            font.bCharSet = g_lineFont.bCharSet;
            font.bPitchAndFamily = g_lineFont.bPitchAndFamily;
            SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&font);
        }
    }
    SendMessageW(edit, EM_STREAMIN, SFF_SELECTION | SF_RTF, (LPARAM)&stream);
}

// The same append as the chat view does: RTF at the end, then painted.
void BareAppend(HWND edit, const std::string& rtf)
{
    BareStreamAt(edit, -1, rtf);
    SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
    UpdateWindow(edit);
}

// Header and body of one incoming message as the view gets them: one
// document, as the chat builds it (a stream-in reads its first document
// only, so a header and a body as two documents would leave the body out).
std::string MessageRtf(const std::string& body)
{
    std::string header = Gbk(L"张三  10:11:12");
    char* both = ChatPeerMessageRtf(header.c_str(), (int)header.size(), body.c_str(), (int)body.size());
    std::string rtf = both != NULL ? both : "";
    free(both);
    return ViewLine(rtf);
}

// The smiley control instance the bare edit's smileys are inserted with
// (BareSmileys), made by Bench.
IBlinkfaceCtrl* g_inserter = NULL;
void BareBatchedAppend(HWND edit, const std::string& rtf, IBlinkfaceCtrl* inserter);

// Smiley redraws seen by the view's parent (the draw notification).
WNDPROC g_parentProc = NULL;
LONG g_redraws = 0;
LRESULT CALLBACK CountRedraws(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && ((NMHDR*)lParam)->code == SMILEY_DRAW_NOTIFY_CODE &&
        ((SmileyDrawNotify*)lParam)->stage == SMILEY_STAGE_BEFORE)
        g_redraws++;
    return CallWindowProcW(g_parentProc, window, message, wParam, lParam);
}

MessageRecord Incoming(const std::string& body, const char* id)
{
    MessageRecord record = {};
    record.from = (char*)"bob@example.com/VantriClient";
    record.id = (char*)id;
    record.body = (char*)body.c_str();
    record.arrivalTime = time(NULL);
    return record;
}

// The view has taken its posted scroll to the bottom and painted.
void ShownAtTheBottom(CChat* chat)
{
    Pump();
    chat->View().UpdateWindow();
}

// Milliseconds from an incoming message to the view showing it at the
// bottom with its receipt on the wire.
double TimedIncoming(WireCapture& wire, CChat* chat, const MessageRecord* record)
{
    double start = SysPreciseMs();
    wire.Sent([&] {
        chat->ShowIncomingMessage(record, TRUE);
        ShownAtTheBottom(chat);
    });
    return SysPreciseMs() - start;
}

// Appends of one size: each measured this many times, the median kept.
const int kRepeats = 9;

// The parts of one incoming message's append, in the order the window does
// them (chat_incoming.cpp): the receipt, the header and body in one append
// (with its face codes turned into smileys), the thaw that invalidates what
// changed, and the posted scroll to the bottom with the paint; beside them
// the bare edit's stream-in of the message with its redraw off, and its
// scroll to the bottom with the paint.
struct AppendParts {
    std::vector<double> receipt, message, thaw, scrollPaint, bareStreamIn, bareScrollPaint;
};

void TimedParts(CChat* chat, const MessageRecord* record, AppendParts* parts)
{
    double t0 = SysPreciseMs();
    XMPPSendMessageReached(record->id, record->from, "alice@example.com");
    double t1 = SysPreciseMs();
    chat->View().FreezeRedraw();
    double t2 = SysPreciseMs();
    chat->AppendPeerMessage(&chat->View(), chat->Session().PeerName(), (time_t)record->arrivalTime, record->body);
    double t3 = SysPreciseMs();
    chat->View().ThawRedraw();
    double t4 = SysPreciseMs();
    ShownAtTheBottom(chat);
    double t5 = SysPreciseMs();
    parts->receipt.push_back(t1 - t0);
    parts->message.push_back(t3 - t2);
    parts->thaw.push_back(t4 - t3);
    parts->scrollPaint.push_back(t5 - t4);
}

// The bare edit's stream-in of rtf at the end with its redraw off, and then
// its scroll to the bottom with the paint of the whole view (a scroll of the
// rich edit under Wine repaints the whole view).
void BareParts(HWND edit, const std::string& rtf, AppendParts* parts)
{
    SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
    double t0 = SysPreciseMs();
    BareStreamAt(edit, -1, rtf);
    double t1 = SysPreciseMs();
    SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
    double t2 = SysPreciseMs();
    InvalidateRect(edit, NULL, FALSE);
    SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
    UpdateWindow(edit);
    double t3 = SysPreciseMs();
    parts->bareStreamIn.push_back(t1 - t0);
    parts->bareScrollPaint.push_back(t3 - t2);
}

// The next message at the view's present size, beside the bare edit's
// append at the same size (taken in turns, so both see the same load), and
// the parts of the chat's append; figures named "..._at_<size>".
void AppendFigures(WireCapture& wire, CChat* chat, HWND bare, const std::string& body, int size)
{
    std::vector<double> chatMs, bareMs;
    AppendParts parts;
    std::string bareRtf = MessageRtf(body);
    for (int i = 0; i < kRepeats; i++) {
        MessageRecord next = Incoming(body, "next");
        chatMs.push_back(TimedIncoming(wire, chat, &next));
        // The same append, painted as the chat's is: when the loop runs.
        double start = SysPreciseMs();
        BareBatchedAppend(bare, bareRtf, g_inserter);
        Pump();
        UpdateWindow(bare);
        bareMs.push_back(SysPreciseMs() - start);
    }
    wire.Sent([&] {
        for (int i = 0; i < kRepeats; i++) {
            MessageRecord next = Incoming(body, "part");
            TimedParts(chat, &next, &parts);
            BareParts(bare, bareRtf, &parts);
        }
    });
    char name[64];
    double chatMedian = Median(chatMs), bareMedian = Median(bareMs);
    snprintf(name, sizeof(name), "append_at_%d", size);
    Figure(name, chatMedian, "ms");
    snprintf(name, sizeof(name), "bare_append_at_%d", size);
    Figure(name, bareMedian, "ms");
    snprintf(name, sizeof(name), "append_ratio_at_%d", size);
    Figure(name, bareMedian > 0 ? chatMedian / bareMedian : 0, "x");
    // Both hold the same text (a smiley is one character where its code
    // was three).
    snprintf(name, sizeof(name), "view_chars_at_%d", size);
    Figure(name, (double)chat->View().GetWindowTextLength(), "chars");
    snprintf(name, sizeof(name), "bare_chars_at_%d", size);
    Figure(name, (double)GetWindowTextLengthW(bare), "chars");
    const struct {
        const char* part;
        const std::vector<double>* values;
    } rows[] = {{"append_part_receipt", &parts.receipt},          {"append_part_message", &parts.message},
                {"bare_part_stream_in", &parts.bareStreamIn},     {"append_part_thaw", &parts.thaw},
                {"append_part_scroll_paint", &parts.scrollPaint}, {"bare_part_scroll_paint", &parts.bareScrollPaint}};
    for (const auto& row : rows) {
        snprintf(name, sizeof(name), "%s_at_%d", row.part, size);
        Figure(name, Median(*row.values), "ms");
    }
}

// Fills the chat view and the bare edit from message from to target, two
// in five with a smiley; each tenth of the chat's fill is timed
// ("fill_block_to_<n>", ms a message: shows whether an append grows with
// the text). Adds the chat's and the bare edit's milliseconds to *chatMs
// and *bareMs.
void Fill(WireCapture& wire, CChat* chat, HWND bare, int from, int target, int block, double* chatMs, double* bareMs)
{
    std::string plain = Gbk(L"这是一条普通的消息，用来把对话填满。");
    std::string smiley = Gbk(L"这一条带一个表情 ;dy 在中间。");
    char name[64];
    double start = SysPreciseMs();
    wire.Sent([&] {
        double blockStart = SysPreciseMs();
        for (int i = from; i < target; i++) {
            MessageRecord r = Incoming(i % 5 < 2 ? smiley : plain, "fill");
            chat->ShowIncomingMessage(&r, TRUE);
            if (i % 50 == 0)
                Pump();
            if ((i + 1) % block == 0) {
                snprintf(name, sizeof(name), "fill_block_to_%d", i + 1);
                Figure(name, (SysPreciseMs() - blockStart) / block, "ms/message");
                blockStart = SysPreciseMs();
            }
        }
        Pump();
    });
    *chatMs += SysPreciseMs() - start;
    start = SysPreciseMs();
    for (int i = from; i < target; i++) {
        BareBatchedAppend(bare, MessageRtf(i % 5 < 2 ? smiley : plain), g_inserter);
        if (i % 50 == 0)
            Pump();
    }
    Pump();
    *bareMs += SysPreciseMs() - start;
}

// Waits until the smiley module's background decoder has decoded every face
// the client named (as a client that has been logged in for a moment has):
// the milliseconds from since, or -1 when it cannot be asked.
double WaitFacesDecoded(double since)
{
    IBlinkfacePrefetch* prefetch = NULL;
    if (FAILED(CoCreateInstance(CLSID_BlinkfaceCtrl, NULL, CLSCTX_INPROC_SERVER, IID_IBlinkfacePrefetch,
                                (void**)&prefetch)))
        return -1;
    int pending = 1;
    while (prefetch->PendingFiles(&pending) == S_OK && pending > 0)
        Sleep(1);
    prefetch->Release();
    return SysPreciseMs() - since;
}

CChat* OpenChat()
{
    CChat* chat = new CChat();
    std::string name = Gbk(L"张三");
    ChatPeerSpec peer = {"bob@example.com", name.c_str(), NULL, false, NULL};
    if (!chat->CreateChat(peer))
        return NULL;
    chat->SetWindowPos((HWND)NULL, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    chat->ShowWindow(SW_SHOW);
    chat->UpdateWindow();
    return chat;
}

// Memory the process's heaps hand out now (their busy blocks) in KB: what
// the program holds, whether or not a heap keeps freed pages for later.
double HeapKb()
{
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    SIZE_T busy = 0;
    for (DWORD i = 0; i < count && i < 256; i++) {
        PROCESS_HEAP_ENTRY entry = {};
        if (!HeapLock(heaps[i]))
            continue;
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                busy += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return busy / 1024.0;
}

// CPU time (user and kernel) of the calling thread in ms.
double ThreadCpuMs()
{
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
    return (k.QuadPart + u.QuadPart) / 10000.0;
}

std::string IdOf(const std::string& stanza)
{
    size_t at = stanza.find(" id=\"");
    if (at == std::string::npos)
        return "";
    at += 5;
    size_t end = stanza.find('"', at);
    return end == std::string::npos ? "" : stanza.substr(at, end - at);
}

// Milliseconds for 2,000 blocks of 16 to 11,416 bytes taken from the
// process heap and given back, 20 at a time: what every allocation of the
// rich edit and the OLE libraries pays then.
double ProcessHeapMs()
{
    HANDLE heap = GetProcessHeap();
    double start = SysPreciseMs();
    for (int k = 0; k < 100; k++) {
        void* blocks[20];
        for (int b = 0; b < 20; b++)
            blocks[b] = HeapAlloc(heap, 0, 16 + b * 600);
        for (int b = 0; b < 20; b++)
            HeapFree(heap, 0, blocks[b]);
    }
    return SysPreciseMs() - start;
}

// CPU time of a sent line's parts in ms (see Rounds).
struct SentParts {
    double send = 0, mark = 0, pump = 0;
};

// The first and the last tail lines' parts.
void SentPartFigures(const std::vector<SentParts>& parts, int round, int tail)
{
    SentParts first, last;
    size_t count = parts.size();
    for (int i = 0; i < tail && (size_t)tail <= count; i++) {
        first.send += parts[i].send;
        first.mark += parts[i].mark;
        first.pump += parts[i].pump;
        last.send += parts[count - tail + i].send;
        last.mark += parts[count - tail + i].mark;
        last.pump += parts[count - tail + i].pump;
    }
    struct {
        const char* part;
        double first, last;
    } rows[] = {{"send", first.send, last.send}, {"mark", first.mark, last.mark}, {"pump", first.pump, last.pump}};
    char name[96];
    for (const auto& r : rows) {
        snprintf(name, sizeof(name), "round%d_first_%d_sent_lines_%s_cpu", round, tail, r.part);
        Figure(name, r.first, "ms");
        snprintf(name, sizeof(name), "round%d_last_%d_sent_lines_%s_cpu", round, tail, r.part);
        Figure(name, r.last, "ms");
    }
}

// The RTF a rich edit writes for text with its paragraphs indented, as the
// chat echoes a sent line.
std::string EchoRtf(const wchar_t* text)
{
    HWND scratch =
        CreateWindowExW(0, L"RichEdit20W", L"", ES_MULTILINE, 0, 0, 10, 10, NULL, NULL, GetModuleHandleW(NULL), NULL);
    SendMessageW(scratch, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    SetWindowTextW(scratch, text);
    SendMessageW(scratch, EM_SETSEL, 0, -1);
    PARAFORMAT format = {};
    format.cbSize = sizeof(format);
    format.dwMask = PFM_STARTINDENT;
    format.dxStartIndent = 250;
    SendMessageW(scratch, EM_SETPARAFORMAT, 0, (LPARAM)&format);
    std::string rtf;
    EDITSTREAM stream = {(DWORD_PTR)&rtf, 0, [](DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) -> DWORD {
                             ((std::string*)cookie)->append((const char*)buffer, (size_t)count);
                             *done = count;
                             return 0;
                         }};
    SendMessageW(scratch, EM_STREAMOUT, SF_RTF, (LPARAM)&stream);
    DestroyWindow(scratch);
    while (!rtf.empty() && rtf.back() == 0)
        rtf.pop_back();
    return rtf;
}

// The receipt mark's picture as an RTF document in the form this process's
// rich edit reads ("" when it cannot be read).
std::string MarkRtf()
{
    wchar_t* path = GetSkinPath(L"image\\reach.bmp");
    HBITMAP bitmap = path != NULL ? (HBITMAP)LoadImageW(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE) : NULL;
    free(path);
    char* group = bitmap != NULL ? RtfPictureOfBitmap(bitmap) : NULL;
    if (bitmap != NULL)
        DeleteObject(bitmap);
    std::string rtf = group != NULL ? std::string("{\\rtf1 ") + group + "}" : "";
    free(group);
    int length = 0;
    char* local = RtfPicturesInForm(rtf.c_str(), (int)rtf.size(), RtfPictureLocalForm(), &length);
    if (local != NULL)
        rtf.assign(local, (size_t)length);
    free(local);
    return rtf;
}


// The bare edit's part of perRound sent lines, the floor of the chat's echo:
// per line the own header and the echo streamed in at the end with drawing
// off, ten lines at a time, then the ten receipt marks (pictures at the
// ends of their headers, untimed: the bare edit makes its pictures its own
// slower way) and the scroll to the bottom with the paint. Each line's
// milliseconds (a tenth of its ten's) go to *lines; the edit is emptied.
void BareSentLines(HWND bare, int perRound, std::vector<double>* lines)
{
    SetWindowTextW(bare, L"");
    std::string header = Gbk(L"我  10:11:12");
    char* filled = ChatFillRtfTemplate(NoticeRtfTemplate, header.c_str(), (int)header.size());
    std::string headerRtf = ViewLine(filled != NULL ? filled : "");
    free(filled);
    std::string echo = EchoRtf(L"发出去的一行字");
    std::string mark = MarkRtf();
    const int batch = 10;
    std::vector<long> heads;
    for (int i = 0; i < perRound; i += batch) {
        double spent = 0;
        heads.clear();
        for (int k = 0; k < batch; k++) {
            double start = SysPreciseMs();
            SendMessageW(bare, WM_SETREDRAW, FALSE, 0);
            BareStreamAt(bare, -1, headerRtf);
            long from = 0, to = 0;
            SendMessageW(bare, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
            heads.push_back(to - 1);
            BareStreamAt(bare, -1, echo);
            SendMessageW(bare, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(bare, NULL, FALSE);
            spent += SysPreciseMs() - start;
        }
        for (size_t k = 0; k < heads.size(); k++)
            BareStreamAt(bare, heads[k] + (long)k, mark); // each mark moves the later headers on
        double start = SysPreciseMs();
        SendMessageW(bare, WM_VSCROLL, SB_BOTTOM, 0);
        UpdateWindow(bare);
        spent += SysPreciseMs() - start;
        for (int k = 0; k < batch; k++)
            lines->push_back(spent / batch);
    }
    SetWindowTextW(bare, L"");
}

// Rounds of received and sent thousands with the view cleared in between
// (the figures named in the file's comment).
void Rounds(WireCapture& wire, CChat* chat, HWND bare, int rounds, int perRound)
{
    g_clientContext->online = true;
    std::string plain = Gbk(L"这是一条普通的消息，用来把对话填满。");
    std::string smiley = Gbk(L"这一条带一个表情 ;dy 在中间。");
    const wchar_t* typed = L"发出去的一行字";
    int tail = perRound / 10;
    std::vector<double> tailRatios, tailCpuRatios, bareTailRatios;
    char name[96];
    for (int round = 1; round <= rounds; round++) {
        Pump();
        double before = HeapKb();
        double cpu = ThreadCpuMs();
        wire.Sent([&] {
            for (int i = 0; i < perRound; i++) {
                MessageRecord r = Incoming(i % 5 < 2 ? smiley : plain, "round");
                chat->ShowIncomingMessage(&r, TRUE);
                if (i % 50 == 0)
                    Pump();
            }
            Pump();
        });
        double received = ThreadCpuMs() - cpu;
        double heldReceived = HeapKb() - before;
        chat->View().SetWindowText(L"");
        Pump();
        double afterReceived = HeapKb() - before;

        double sentBefore = HeapKb();
        // Lines go out ten at a time (one look at the wire for the ten) and
        // their receipts come right after them; each line's time is a tenth
        // of its ten's, and so is its CPU time on this thread (which a busy
        // machine does not stretch as it does the time on the clock).
        // Each line's CPU time is also split into its parts: the send with
        // its echo, the receipt's mark, and what the pump then runs (the
        // paint, the log row's timer).
        std::vector<double> lines, linesCpu;
        std::vector<SentParts> parts;
        double heapEmpty = ProcessHeapMs();
        const int batch = 10;
        for (int i = 0; i < perRound; i += batch) {
            double start = SysPreciseMs();
            double startCpu = ThreadCpuMs();
            std::string stanzas = wire.Sent([&] {
                for (int k = 0; k < batch; k++) {
                    chat->Input().SetWindowText(typed);
                    chat->SendMessage(CHAT_ID_SEND, 1, 1);
                }
            });
            SentParts part;
            double sentCpu = ThreadCpuMs();
            part.send = (sentCpu - startCpu) / batch;
            // Each receipt as the connection thread takes it: the message
            // leaves the outbox, and its window marks it.
            for (size_t at = stanzas.find("<message"); at != std::string::npos; at = stanzas.find("<message", at + 1)) {
                std::string id = IdOf(stanzas.substr(at, stanzas.find('>', at) - at));
                ChatOutboxReached(id.c_str());
                chat->SendMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(id.c_str()));
            }
            double markedCpu = ThreadCpuMs();
            part.mark = (markedCpu - sentCpu) / batch;
            Pump();
            part.pump = (ThreadCpuMs() - markedCpu) / batch;
            double each = (SysPreciseMs() - start) / batch;
            double eachCpu = (ThreadCpuMs() - startCpu) / batch;
            for (int k = 0; k < batch; k++) {
                lines.push_back(each);
                linesCpu.push_back(eachCpu);
                parts.push_back(part);
            }
        }
        double heapFull = ProcessHeapMs();
        double heldSent = HeapKb() - sentBefore;
        chat->View().SetWindowText(L"");
        Pump();
        double afterSent = HeapKb() - sentBefore;
        double first = 0, last = 0, firstCpu = 0, lastCpu = 0;
        for (int i = 0; i < tail; i++) {
            first += lines[i];
            last += lines[perRound - tail + i];
            firstCpu += linesCpu[i];
            lastCpu += linesCpu[perRound - tail + i];
        }
        tailRatios.push_back(first > 0 ? last / first : 0);
        tailCpuRatios.push_back(firstCpu > 0 ? lastCpu / firstCpu : 0);

        snprintf(name, sizeof(name), "round%d_received_cpu_per_%d", round, perRound);
        Figure(name, received, "ms");
        snprintf(name, sizeof(name), "round%d_memory_per_received", round);
        Figure(name, heldReceived / perRound, "KB");
        snprintf(name, sizeof(name), "round%d_memory_per_sent", round);
        Figure(name, heldSent / perRound, "KB");
        snprintf(name, sizeof(name), "round%d_sent_to_received_memory", round);
        Figure(name, heldReceived > 0 ? heldSent / heldReceived : 0, "x");
        snprintf(name, sizeof(name), "round%d_stays_after_clear_per_%d_received", round, perRound);
        Figure(name, afterReceived, "KB");
        snprintf(name, sizeof(name), "round%d_stays_after_clear_per_%d_sent", round, perRound);
        Figure(name, afterSent, "KB");
        snprintf(name, sizeof(name), "round%d_first_%d_sent_lines", round, tail);
        Figure(name, first, "ms");
        snprintf(name, sizeof(name), "round%d_last_%d_sent_lines", round, tail);
        Figure(name, last, "ms");
        snprintf(name, sizeof(name), "round%d_process_heap_2000_blocks_before_sent", round);
        Figure(name, heapEmpty, "ms");
        snprintf(name, sizeof(name), "round%d_process_heap_2000_blocks_after_%d_sent", round, perRound);
        Figure(name, heapFull, "ms");
        snprintf(name, sizeof(name), "round%d_first_%d_sent_lines_cpu", round, tail);
        Figure(name, firstCpu, "ms");
        snprintf(name, sizeof(name), "round%d_last_%d_sent_lines_cpu", round, tail);
        Figure(name, lastCpu, "ms");
        SentPartFigures(parts, round, tail);
    }
    Figure("rounds_sent_last_to_first_median", Median(tailRatios), "x");
    Figure("rounds_sent_last_to_first_cpu_median", Median(tailCpuRatios), "x");
    // The bare edit: the same received text in, cleared, round after round.
    for (int round = 1; round <= rounds; round++) {
        double before = HeapKb();
        double cpu = ThreadCpuMs();
        // Painted as the chat's view is: when the loop runs, every 50.
        for (int i = 0; i < perRound; i++) {
            BareBatchedAppend(bare, MessageRtf(i % 5 < 2 ? smiley : plain), g_inserter);
            if (i % 50 == 0)
                Pump();
        }
        Pump();
        UpdateWindow(bare);
        double used = ThreadCpuMs() - cpu;
        double held = HeapKb() - before;
        SetWindowTextW(bare, L"");
        Pump();
        snprintf(name, sizeof(name), "bare_round%d_received_cpu_per_%d", round, perRound);
        Figure(name, used, "ms");
        snprintf(name, sizeof(name), "bare_round%d_memory_per_received", round);
        Figure(name, held / perRound, "KB");
        snprintf(name, sizeof(name), "bare_round%d_stays_after_clear_per_%d", round, perRound);
        Figure(name, HeapKb() - before, "KB");
    }
    // The bare edit's echoes, last: its pictures leave the heap
    // otherwise than the chat's marks do, and the rounds above see it as it was.
    for (int round = 1; round <= rounds; round++) {
        std::vector<double> bareLines;
        BareSentLines(bare, perRound, &bareLines);
        double bareFirst = 0, bareLast = 0;
        for (int i = 0; i < tail; i++) {
            bareFirst += bareLines[i];
            bareLast += bareLines[perRound - tail + i];
        }
        bareTailRatios.push_back(bareFirst > 0 ? bareLast / bareFirst : 0);
        snprintf(name, sizeof(name), "bare_round%d_first_%d_sent_lines", round, tail);
        Figure(name, bareFirst, "ms");
        snprintf(name, sizeof(name), "bare_round%d_last_%d_sent_lines", round, tail);
        Figure(name, bareLast, "ms");
    }
    Figure("bare_rounds_sent_last_to_first_median", Median(bareTailRatios), "x");
}

void AddPeer()
{
    RosterContact* bob = RosterNewContact();
    bob->jid = _strdup("bob@example.com");
    bob->name = _strdup(Gbk(L"张三").c_str());
    bob->resource = _strdup("VantriClient");
    bob->state = ACCOUNT_STATUS_ONLINE;
    RosterAddUser(bob);
}

// Runs part with a peer, the wire and an open chat window; 1 when they
// cannot be had, else part's result. The window goes afterwards.
template <class Part> int WithChat(Part part)
{
    WireCapture wire;
    if (!wire.connected())
        return 1;
    AddPeer();
    CChat* chat = OpenChat();
    if (chat == NULL)
        return 1;
    int result = part(wire, chat);
    delete chat;
    return result;
}

// How long the UI thread leaves a posted message waiting: a probe thread
// posts a stamped message to a window of the UI thread every few ms, and the
// window keeps the longest wait it saw (what input meets meanwhile).
class ResponseProbe {
public:
    ResponseProbe()
    {
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, NULL, NULL, GetModuleHandleW(NULL), NULL);
        SetWindowLongPtrW(window_, GWLP_USERDATA, (LONG_PTR)this);
        previous_ = (WNDPROC)SetWindowLongPtrW(window_, GWLP_WNDPROC, (LONG_PTR)Proc);
    }
    ~ResponseProbe()
    {
        Stop();
        DestroyWindow(window_);
    }
    void Start()
    {
        longest_ = 0;
        running_ = true;
        thread_ = CreateThread(NULL, 0, Post, this, 0, NULL);
    }
    // Stops posting and takes what was posted; the longest wait in ms.
    double Stop()
    {
        if (thread_ != NULL) {
            running_ = false;
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
            thread_ = NULL;
            Pump();
        }
        return longest_;
    }

private:
    static const UINT kProbe = WM_APP + 77;
    static DWORD WINAPI Post(void* self)
    {
        ResponseProbe* probe = (ResponseProbe*)self;
        while (probe->running_) {
            double* stamp = new double(SysPreciseMs());
            if (!PostMessageW(probe->window_, kProbe, 0, (LPARAM)stamp))
                delete stamp;
            Sleep(5);
        }
        return 0;
    }
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        ResponseProbe* probe = (ResponseProbe*)GetWindowLongPtrW(window, GWLP_USERDATA);
        if (message == kProbe) {
            double* stamp = (double*)lParam;
            probe->longest_ = std::max(probe->longest_, SysPreciseMs() - *stamp);
            delete stamp;
            return 0;
        }
        return CallWindowProcW(probe->previous_, window, message, wParam, lParam);
    }
    HWND window_ = NULL;
    WNDPROC previous_ = NULL;
    HANDLE thread_ = NULL;
    volatile bool running_ = false;
    double longest_ = 0;
};

// Smiley objects of the bare edit: one control instance inserts them as
// the chat's view does.
IBlinkfaceCtrl* BareSmileyInserter()
{
    IBlinkfaceCtrl* inserter = NULL;
    if (FAILED(
            CoCreateInstance(CLSID_BlinkfaceCtrl, NULL, CLSCTX_INPROC_SERVER, IID_IBlinkfaceCtrl, (void**)&inserter)))
        return NULL;
    return inserter;
}

// Characters of edit's text as its positions count them (a paragraph's end
// is one character; GetWindowTextLength counts it as two).
long TextLength(HWND edit)
{
    GETTEXTLENGTHEX how = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    return (long)SendMessageW(edit, EM_GETTEXTLENGTHEX, (WPARAM)&how, 0);
}

// Puts the smiley of each face code of [from, end of text) of edit in place
// of the code, as the chat's view does (the same control, the same face
// files).
void BareSmileys(HWND edit, IBlinkfaceCtrl* inserter, long from)
{
    if (inserter == NULL)
        return;
    long end = TextLength(edit);
    if (end <= from)
        return;
    std::wstring text((size_t)(end - from) + 1, L'\0');
    TEXTRANGEW range = {{from, end}, &text[0]};
    SendMessageW(edit, EM_GETTEXTRANGE, 0, (LPARAM)&range);
    static CTokenParse tokens;
    static bool ready = false;
    if (!ready) {
        tokens.Init();
        ready = true;
    }
    long offset = 0;
    for (size_t at = text.find(L';'); at != std::wstring::npos; at = text.find(L';', at + 1)) {
        unsigned int match = tokens.Match(&text[at + 1]);
        int face = (int)(match & 0xFFFF);
        int length = (int)(match >> 16);
        if (face == TOKEN_NO_FACE)
            continue;
        CString path = GetFaceFilePath(face);
        if (path.IsEmpty())
            continue;
        long place = from + (long)at + offset;
        SendMessageW(edit, EM_SETSEL, place, place + length + 1);
        BSTR file = SysAllocString(path);
        inserter->InsertAniSmiley((long)(LONG_PTR)edit, file, GetSysColor(COLOR_WINDOW), 0);
        SysFreeString(file);
        offset -= length;
    }
}

// The same append as the chat view's in a burst: RTF at the end with
// drawing off, its smileys put in, then what changed invalidated and one
// scroll to the bottom posted for the appends until the loop runs (the
// paint comes when it runs, as the chat's does).
void BareBatchedAppend(HWND edit, const std::string& rtf, IBlinkfaceCtrl* inserter)
{
    SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
    long from = TextLength(edit);
    BareStreamAt(edit, -1, rtf);
    BareSmileys(edit, inserter, from);
    SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(edit, NULL, FALSE);
    MSG queued;
    if (!PeekMessageW(&queued, edit, WM_VSCROLL, WM_VSCROLL, PM_NOREMOVE))
        PostMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
}

// Fills the chat view with count messages of a day: in every ten, six
// received (two with a smiley) and four sent lines, each marked by its
// receipt; and the bare edit with the same text, smileys and marks of
// bareCount messages.
void FillDay(WireCapture& wire, CChat* chat, HWND bare, IBlinkfaceCtrl* inserter, int count, int bareCount)
{
    g_clientContext->online = true;
    std::string plain = Gbk(L"这是一条普通的消息，用来把对话填满。");
    std::string smiley = Gbk(L"这一条带一个表情 ;dy 在中间。");
    const wchar_t* typed = L"发出去的一行字";
    // Each tenth of the fill is timed by part (ms a message): what grows
    // with the view shows.
    double received = 0, sent = 0, marked = 0;
    int block = count / 10 > 0 ? count / 10 : 10;
    for (int i = 0; i < count; i += 10) {
        double t0 = SysPreciseMs(), t1 = t0;
        std::string stanzas = wire.Sent([&] {
            for (int k = 0; k < 6; k++) {
                MessageRecord r = Incoming(k < 2 ? smiley : plain, "day");
                chat->ShowIncomingMessage(&r, TRUE);
            }
            t1 = SysPreciseMs();
            for (int k = 0; k < 4; k++) {
                chat->Input().SetWindowText(typed);
                chat->SendMessage(CHAT_ID_SEND, 1, 1);
            }
        });
        double t2 = SysPreciseMs();
        for (size_t at = stanzas.find("<message"); at != std::string::npos; at = stanzas.find("<message", at + 1)) {
            std::string id = IdOf(stanzas.substr(at, stanzas.find('>', at) - at));
            ChatOutboxReached(id.c_str());
            chat->SendMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(id.c_str()));
        }
        Pump();
        received += t1 - t0;
        sent += t2 - t1;
        marked += SysPreciseMs() - t2;
        if ((i + 10) % block == 0) {
            char name[64];
            snprintf(name, sizeof(name), "day_to_%d_received", i + 10);
            Figure(name, received / (block * 0.6), "ms/message");
            snprintf(name, sizeof(name), "day_to_%d_sent", i + 10);
            Figure(name, sent / (block * 0.4), "ms/message");
            snprintf(name, sizeof(name), "day_to_%d_marked_and_painted", i + 10);
            Figure(name, marked / (block * 0.4), "ms/message");
            received = sent = marked = 0;
        }
    }
    static std::string header, echo, mark;
    if (header.empty()) {
        std::string text = Gbk(L"我  10:11:12");
        char* filled = ChatFillRtfTemplate(NoticeRtfTemplate, text.c_str(), (int)text.size());
        header = ViewLine(filled != NULL ? filled : "");
        free(filled);
        echo = EchoRtf(typed);
        mark = MarkRtf();
    }
    for (int i = 0; i < bareCount; i += 10) {
        for (int k = 0; k < 6; k++)
            BareBatchedAppend(bare, MessageRtf(k < 2 ? smiley : plain), inserter);
        SendMessageW(bare, WM_SETREDRAW, FALSE, 0);
        for (int k = 0; k < 4; k++) {
            BareStreamAt(bare, -1, header);
            long from = 0, to = 0;
            SendMessageW(bare, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
            BareStreamAt(bare, -1, echo);
            BareStreamAt(bare, to - 1, mark);
        }
        SendMessageW(bare, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(bare, NULL, FALSE);
        Pump();
    }
}

LONG ObjectsIn(HWND edit)
{
    IRichEditOle* ole = NULL;
    SendMessageW(edit, EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
    LONG count = ole != NULL ? ole->GetObjectCount() : -1;
    if (ole != NULL)
        ole->Release();
    return count;
}

// Clearing a day's view ("clear on close": the window hides and its view
// is emptied) beside emptying a bare edit that holds the same, each the
// median of runs; the time until the view has let its picture files go
// too, and the longest the UI thread left input waiting until then.
// Wine's rich edit empties a text in time growing with the cube of its
// length (a bare edit of 2,000 messages takes some 14 s): with bareCount
// below count the bare edit holds bareCount messages only, and the ratio is
// to that smaller floor.
int ClearOnly(int count, int runs, int bareCount)
{
    WireCapture wire;
    if (!wire.connected())
        return 1;
    AddPeer();
    g_clientConfig.cleanSession = true;
    IBlinkfaceCtrl* inserter = BareSmileyInserter();
    std::vector<double> chatMs, chatDrainMs, bareMs, chatWaits, bareWaits;
    ResponseProbe probe;
    char name[96];
    for (int run = 0; run < runs; run++) {
        CChat* chat = OpenChat();
        if (chat == NULL)
            return 1;
        HWND bare = BareRichEdit(chat);
        FillDay(wire, chat, bare, inserter, count, bareCount);
        if (run == 0) {
            snprintf(name, sizeof(name), "clear_%d_view_chars", count);
            Figure(name, (double)chat->View().GetWindowTextLength(), "chars");
            snprintf(name, sizeof(name), "clear_%d_bare_chars", bareCount);
            Figure(name, (double)GetWindowTextLengthW(bare), "chars");
            snprintf(name, sizeof(name), "clear_%d_view_objects", count);
            Figure(name, (double)ObjectsIn(chat->View().m_hWnd), "objects");
            snprintf(name, sizeof(name), "clear_%d_bare_objects", bareCount);
            Figure(name, (double)ObjectsIn(bare), "objects");
        }
        PumpFor(200);
        probe.Start();
        double start = SysPreciseMs();
        chat->OnCancel();
        Pump();
        chatMs.push_back(SysPreciseMs() - start);
        // The view lets its picture files go after the clear: the input is
        // watched until they have gone.
        while (chat->View().PictureFilesHeld() > 0) {
            Pump();
            Sleep(1);
        }
        chatDrainMs.push_back(SysPreciseMs() - start);
        chatWaits.push_back(probe.Stop());
        PumpFor(200);
        probe.Start();
        start = SysPreciseMs();
        SetWindowTextW(bare, L"");
        Pump();
        bareMs.push_back(SysPreciseMs() - start);
        bareWaits.push_back(probe.Stop());
        delete chat;
        DestroyWindow(bare);
        Pump();
    }
    if (inserter != NULL)
        inserter->Release();
    char bareName[96], ratioName[96];
    snprintf(name, sizeof(name), "clear_%d_messages", count);
    snprintf(bareName, sizeof(bareName), "bare_clear_%d_messages", bareCount);
    snprintf(ratioName, sizeof(ratioName), "clear_%d_to_bare_%d", count, bareCount);
    FigureBeside(name, Median(chatMs), bareName, Median(bareMs), ratioName);
    snprintf(name, sizeof(name), "clear_%d_until_files_gone", count);
    Figure(name, Median(chatDrainMs), "ms");
    snprintf(name, sizeof(name), "clear_%d_longest_input_wait", count);
    Figure(name, Median(chatWaits), "ms");
    snprintf(name, sizeof(name), "bare_clear_%d_longest_input_wait", bareCount);
    Figure(name, Median(bareWaits), "ms");
    return 0;
}


// The bare edit's stream-ins of count messages of rtf with their smiley
// objects put in, drawing off until the end, then painted: ms.
double BareFrozenBurst(HWND bare, const std::string& rtf, int count)
{
    double start = SysPreciseMs();
    SendMessageW(bare, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < count; i++) {
        long from = TextLength(bare);
        BareStreamAt(bare, -1, rtf);
        BareSmileys(bare, g_inserter, from);
    }
    SendMessageW(bare, WM_SETREDRAW, TRUE, 0);
    BareAppend(bare, "");
    return SysPreciseMs() - start;
}

// The burst as the client meets it: the connection's thread is ahead and
// has posted every message before the window's thread takes the first.
// As the main window does, the handler of a posted message only puts it in
// the window's backlog (shell/inbound_backlog.h), and a timer works the
// backlog through in slices, each message shown in a minimised chat, a
// fresh one for each burst. Two kinds of run, each made runs times:
//   - the digest alone: the burst timed until every message is shown,
//     beside the bare edit's frozen floor for the same messages, and the
//     longest a posted message waited meanwhile (what input meets), beside
//     the same wait with no burst;
//   - the same burst with requests to show the chat posted once a second
//     from another thread (as the tray's and the launcher's come), each
//     timed from its post to the chat shown and painted: the median and the
//     longest of a run, beside the same requests with no burst.
// Each figure is the median of the runs (of those with a show request, for
// the show answers); the longest show answer of all the runs is given too.
CChat* g_burstChat = NULL;
InboundBacklog g_burstBacklog;
const UINT kBurstMessage = WM_APP + 78;
const UINT kShowRequest = WM_APP + 79;
const UINT_PTR kBurstTimer = 1;
std::vector<double> g_showMs; // each show request, posted to shown and painted
int g_burstShown = 0;         // messages of the burst shown so far

void ShowBurstMessage(void*, UINT, LPARAM record)
{
    MessageRecord* r = (MessageRecord*)record;
    g_burstChat->ShowIncomingMessage(r, TRUE);
    g_burstShown++;
    free(r->id);
    delete r;
}

// The chat shown for the user and painted; minimised again, so that the
// next request finds it as the first did. lParam: the post's time (heap).
void AnswerShowRequest(LPARAM lParam)
{
    double* posted = (double*)lParam;
    g_burstChat->ShowWindow(SW_RESTORE);
    g_burstChat->UpdateWindow();
    g_burstChat->View().UpdateWindow();
    g_showMs.push_back(SysPreciseMs() - *posted);
    delete posted;
    g_burstChat->ShowWindow(SW_MINIMIZE);
}

LRESULT CALLBACK BurstProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kBurstMessage) {
        std::string* body = (std::string*)lParam;
        char id[16];
        snprintf(id, sizeof(id), "p%d", (int)wParam);
        MessageRecord* r = new MessageRecord(Incoming(*body, NULL));
        r->id = _strdup(id);
        if (InboundBacklogPut(&g_burstBacklog, message, (LPARAM)r))
            SetTimer(window, kBurstTimer, INBOUND_BACKLOG_TIMER_MS, NULL);
        return 0;
    }
    if (message == WM_TIMER && wParam == kBurstTimer) {
        InboundBacklogWork(&g_burstBacklog, INBOUND_BACKLOG_SLICE_MS, SysPreciseMs, ShowBurstMessage, NULL);
        if (!g_burstBacklog.working && !InboundBacklogWaiting(&g_burstBacklog))
            KillTimer(window, kBurstTimer);
        return 0;
    }
    if (message == kShowRequest) {
        AnswerShowRequest(lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Posts a show request to window every intervalMs until told to stop.
struct ShowRequests {
    HWND window;
    double intervalMs;
    volatile bool running;
    static DWORD WINAPI Run(void* self)
    {
        ShowRequests* r = (ShowRequests*)self;
        double next = SysPreciseMs() + r->intervalMs;
        while (r->running) {
            if (SysPreciseMs() >= next) {
                double* stamp = new double(SysPreciseMs());
                if (!PostMessageW(r->window, kShowRequest, 0, (LPARAM)stamp))
                    delete stamp;
                next += r->intervalMs;
            }
            Sleep(5);
        }
        return 0;
    }
};

// What one burst gave.
struct BurstRun {
    double ms = 0;                // until every message was shown
    double longestWait = 0;       // the longest a posted message waited
    std::vector<double> showsMs;  // the show requests' answers
    LONG objects = 0;             // smileys in the view afterwards
};

// A window of this thread whose messages BurstProc handles.
HWND BurstWindow()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, NULL, NULL, GetModuleHandleW(NULL), NULL);
    SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)BurstProc);
    return window;
}

// count messages posted ahead into a fresh minimised chat and worked
// through as the client's loop does, with show requests once a second when
// shows is set.
BurstRun PostedBurst(WireCapture& wire, int count, bool shows)
{
    BurstRun run;
    CChat* chat = OpenChat();
    if (chat == NULL)
        return run;
    chat->ShowWindow(SW_MINIMIZE);
    Pump();
    g_burstChat = chat;
    HWND posted = BurstWindow();
    std::string burst = Gbk(L"连发的消息 ;wx");
    ResponseProbe probe;
    ShowRequests requests = {posted, 1000, true};
    HANDLE requestThread = NULL;
    g_showMs.clear();
    g_burstShown = 0;
    double start = SysPreciseMs();
    wire.Sent([&] {
        for (int i = 0; i < count; i++)
            PostMessageW(posted, kBurstMessage, (WPARAM)i, (LPARAM)&burst);
        probe.Start();
        if (shows)
            requestThread = CreateThread(NULL, 0, ShowRequests::Run, &requests, 0, NULL);
        MSG msg;
        while (g_burstShown < count && GetMessageW(&msg, NULL, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        ShownAtTheBottom(chat);
    });
    run.ms = SysPreciseMs() - start;
    requests.running = false;
    if (requestThread != NULL) {
        WaitForSingleObject(requestThread, INFINITE);
        CloseHandle(requestThread);
    }
    run.longestWait = probe.Stop();
    Pump();
    run.showsMs = g_showMs;
    run.objects = ObjectsIn(chat->View().m_hWnd);
    DestroyWindow(posted);
    delete chat;
    g_burstChat = NULL;
    Pump();
    return run;
}

// The baselines with no burst: requests show requests answered one after
// the other in a minimised chat (their ms in *showsMs), and the longest a
// posted message waits in an idle loop of as long.
double IdleBaselines(int requests, std::vector<double>* showsMs)
{
    CChat* chat = OpenChat();
    if (chat == NULL)
        return 0;
    chat->ShowWindow(SW_MINIMIZE);
    Pump();
    g_burstChat = chat;
    HWND posted = BurstWindow();
    g_showMs.clear();
    for (int i = 0; i < requests; i++) {
        PostMessageW(posted, kShowRequest, 0, (LPARAM) new double(SysPreciseMs()));
        Pump();
        PumpFor(200);
    }
    *showsMs = g_showMs;
    ResponseProbe probe;
    probe.Start();
    PumpFor(200.0 * requests);
    double waited = probe.Stop();
    DestroyWindow(posted);
    delete chat;
    g_burstChat = NULL;
    Pump();
    return waited;
}

double Longest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// name with count put in for %d.
const char* Named(char* buffer, size_t size, const char* pattern, int count)
{
    snprintf(buffer, size, pattern, count);
    return buffer;
}

int BurstOnly(int count, int runs)
{
    g_inserter = BareSmileyInserter();
    WireCapture wire;
    if (!wire.connected())
        return 1;
    AddPeer();
    // The bare edits take the size of this chat's view; it stays hidden.
    CChat* sized = OpenChat();
    if (sized == NULL)
        return 1;
    sized->ShowWindow(SW_HIDE);
    std::string rtf = MessageRtf(Gbk(L"连发的消息 ;wx"));
    std::vector<double> digestMs, waits, idleWaits, bareMs, showBurstMs, showMedians, showLongest, idleMedians,
        idleLongest, allShows, allIdle;
    LONG viewObjects = 0, bareObjects = 0;
    int requests = 0;
    for (int r = 0; r < runs; r++) {
        BurstRun digest = PostedBurst(wire, count, false);
        digestMs.push_back(digest.ms);
        waits.push_back(digest.longestWait);
        viewObjects = digest.objects;
        HWND bare = BareRichEdit(sized);
        bareMs.push_back(BareFrozenBurst(bare, rtf, count));
        bareObjects = ObjectsIn(bare);
        DestroyWindow(bare);
        BurstRun shown = PostedBurst(wire, count, true);
        showBurstMs.push_back(shown.ms);
        if (!shown.showsMs.empty()) {
            showMedians.push_back(Median(shown.showsMs));
            showLongest.push_back(Longest(shown.showsMs));
        }
        allShows.insert(allShows.end(), shown.showsMs.begin(), shown.showsMs.end());
        requests += (int)shown.showsMs.size();
        std::vector<double> idle;
        idleWaits.push_back(IdleBaselines(5, &idle));
        idleMedians.push_back(Median(idle));
        idleLongest.push_back(Longest(idle));
        allIdle.insert(allIdle.end(), idle.begin(), idle.end());
    }
    char name[96], bareName[96], ratioName[96];
    const size_t n = sizeof(name);
    Figure("burst_runs", runs, "runs");
    FigureBeside(Named(name, n, "posted_burst_%d", count), Median(digestMs),
                 Named(bareName, n, "bare_frozen_burst_%d", count), Median(bareMs),
                 Named(ratioName, n, "posted_burst_%d_to_bare_frozen", count));
    FigureBeside(Named(name, n, "posted_burst_%d_longest_input_wait", count), Median(waits),
                 "idle_longest_input_wait", Median(idleWaits),
                 Named(ratioName, n, "posted_burst_%d_longest_input_wait_to_idle", count));
    // The burst that answered the show requests, beside the same floor.
    double withShows = Median(showBurstMs), floor = Median(bareMs);
    Figure(Named(name, n, "posted_burst_%d_with_shows", count), withShows, "ms");
    Figure(Named(ratioName, n, "posted_burst_%d_with_shows_to_bare_frozen", count), floor > 0 ? withShows / floor : 0,
           "x");
    FigureBeside(Named(name, n, "show_during_burst_%d_median", count), Median(showMedians), "show_no_burst_median",
                 Median(idleMedians), Named(ratioName, n, "show_during_burst_%d_median_to_no_burst", count));
    FigureBeside(Named(name, n, "show_during_burst_%d_longest", count), Median(showLongest), "show_no_burst_longest",
                 Median(idleLongest), Named(ratioName, n, "show_during_burst_%d_longest_to_no_burst", count));
    FigureBeside(Named(name, n, "show_during_burst_%d_longest_of_all_runs", count), Longest(allShows),
                 "show_no_burst_longest_of_all_runs", Longest(allIdle),
                 Named(ratioName, n, "show_during_burst_%d_longest_of_all_runs_to_no_burst", count));
    Figure(Named(name, n, "show_during_burst_%d_requests", count), requests, "requests");
    Figure("show_no_burst_requests", (double)allIdle.size(), "requests");
    Figure(Named(name, n, "posted_burst_%d_view_objects", count), viewObjects, "objects");
    Figure(Named(name, n, "bare_frozen_burst_%d_objects", count), bareObjects, "objects");
    delete sized;
    return 0;
}

// A key typed at the end of an input holding length characters on one
// line, beside a bare rich edit of the input's size and style holding the
// same; each the median of the keys' ms.
int TypingOnly(int length, int keys)
{
    return WithChat([&](WireCapture&, CChat* chat) {
        CRect place;
        chat->Input().GetWindowRect(&place);
        HWND bare = CreateWindowExW(
            0, L"RichEdit20W", L"", WS_POPUP | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
            place.left, place.bottom + 40, place.Width(), place.Height(), NULL, NULL, GetModuleHandleW(NULL), NULL);
        SendMessageW(bare, EM_EXLIMITTEXT, 0, -1);
        SendMessageW(bare, WM_SETFONT, chat->Input().SendMessage(WM_GETFONT), TRUE);
        SendMessageW(bare, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SCROLL | ENM_SELCHANGE);
        std::wstring text;
        const wchar_t* words = L"一段很长的输入文字 abc ";
        while ((int)text.size() < length)
            text += words;
        text.resize((size_t)length);
        chat->Input().SetWindowText(text.c_str());
        SetWindowTextW(bare, text.c_str());
        HWND input = chat->Input().m_hWnd;
        std::vector<double> chatMs, bareMs;
        HWND edits[] = {input, bare};
        for (HWND edit : edits) {
            SendMessageW(edit, EM_SETSEL, (WPARAM)-1, -1);
            UpdateWindow(edit);
        }
        Pump();
        for (int k = 0; k < keys; k++) {
            for (int which = 0; which < 2; which++) {
                HWND edit = edits[which];
                wchar_t c = (wchar_t)(L'a' + k % 26);
                double start = SysPreciseMs();
                PostMessageW(edit, WM_KEYDOWN, 'A' + k % 26, 1);
                PostMessageW(edit, WM_CHAR, c, 1);
                PostMessageW(edit, WM_KEYUP, 'A' + k % 26, 0xC0000001);
                Pump();
                UpdateWindow(edit);
                (which == 0 ? chatMs : bareMs).push_back(SysPreciseMs() - start);
            }
        }
        char name[96], bareName[96], ratioName[96];
        snprintf(name, sizeof(name), "key_in_input_of_%d_chars", length);
        snprintf(bareName, sizeof(bareName), "bare_key_in_edit_of_%d_chars", length);
        snprintf(ratioName, sizeof(ratioName), "key_in_input_of_%d_chars_to_bare", length);
        FigureBeside(name, Median(chatMs), bareName, Median(bareMs), ratioName);
        snprintf(name, sizeof(name), "input_chars_after_keys");
        Figure(name, (double)chat->Input().GetWindowTextLength(), "chars");
        snprintf(name, sizeof(name), "bare_chars_after_keys");
        Figure(name, (double)GetWindowTextLengthW(bare), "chars");
        DestroyWindow(bare);
        return 0;
    });
}

// The rounds alone, rounds of perRound lines each (a quicker look at them).
int RoundsOnly(int rounds, int perRound)
{
    return WithChat([&](WireCapture& wire, CChat* chat) {
        HWND bare = BareRichEdit(chat);
        Rounds(wire, chat, bare, rounds, perRound);
        DestroyWindow(bare);
        return 0;
    });
}

int Bench(int fillCount, int burstCount, const wchar_t* picture, bool rounds)
{
    WireCapture wire;
    if (!wire.connected())
        return 1;
    AddPeer();
    g_inserter = BareSmileyInserter();

    // Opening: the first window loads the faces and the smiley control.
    double start = SysPreciseMs();
    double opened = start;
    CChat* chat = OpenChat();
    double open = SysPreciseMs() - start;
    if (chat == NULL)
        return 1;
    start = SysPreciseMs();
    CChat* second = OpenChat();
    double openAgain = SysPreciseMs() - start;
    start = SysPreciseMs();
    HWND bare = BareRichEdit(chat);
    UpdateWindow(bare);
    double openBare = SysPreciseMs() - start;
    // The bare edit reads both documents of a message (its text: the
    // header's and the body's characters and two paragraph marks).
    BareAppend(bare, MessageRtf("x"));
    Figure("bare_message_chars", (double)GetWindowTextLengthW(bare), "chars");
    SetWindowTextW(bare, L"");
    Figure("chat_open_first", open, "ms");
    Figure("chat_open_next", openAgain, "ms");
    Figure("bare_richedit_open", openBare, "ms");
    // The chat window's baseline: a skinned dialog with the same controls
    // (the next chat window's figure beside it: the first one also loads
    // the faces and the smiley control).
    double comparable = OpenComparableWindow(chat);
    Figure("comparable_window_open", comparable, "ms");
    Figure("chat_open_next_to_comparable", comparable > 0 ? openAgain / comparable : 0, "x");
    delete second;
    // The faces are decoded behind the window, off this thread.
    Figure("faces_decoded_behind_after_open", WaitFacesDecoded(opened), "ms");
    // What the closed second window uncovered is painted again before the
    // line comes, so that the line's figure is its own.
    Pump();

    // One line with two smileys.
    std::string line = Gbk(L"你好！下午三点开会 ;wx 别忘了带资料 ;ka");
    MessageRecord record = Incoming(line, "one");
    double shown = TimedIncoming(wire, chat, &record);
    // The same line again: its two faces are decoded by now.
    MessageRecord again = Incoming(line, "again");
    double shownAgain = TimedIncoming(wire, chat, &again);
    // Two faces not shown before, in a window that has shown others.
    std::string other = Gbk(L"再来两个新的表情 ;cy 还有 ;fn");
    MessageRecord third = Incoming(other, "third");
    double shownNext = TimedIncoming(wire, chat, &third);
    std::string lineRtf = MessageRtf(line);
    start = SysPreciseMs();
    BareAppend(bare, lineRtf);
    Figure("incoming_line_two_smileys", shown, "ms");
    Figure("incoming_line_two_known_smileys", shownAgain, "ms");
    Figure("incoming_line_two_new_smileys_next", shownNext, "ms");
    Figure("bare_append_line", SysPreciseMs() - start, "ms");

    // The fill, in two stages: to 500 messages, then to fillCount (2,000
    // by default), with the next message timed at each.
    std::string smiley = Gbk(L"这一条带一个表情 ;dy 在中间。");
    int block = fillCount / 10 > 0 ? fillCount / 10 : 1;
    double fill = 0, bareFill = 0;
    int firstMark = fillCount > 100 ? 100 : fillCount;
    Fill(wire, chat, bare, 0, firstMark, block, &fill, &bareFill);
    AppendFigures(wire, chat, bare, smiley, firstMark);
    if (fillCount > firstMark) {
        Fill(wire, chat, bare, firstMark, fillCount, block, &fill, &bareFill);
        AppendFigures(wire, chat, bare, smiley, fillCount);
    }
    char name[64];
    snprintf(name, sizeof(name), "fill_%d_messages", fillCount);
    Figure(name, fill, "ms");
    snprintf(name, sizeof(name), "bare_fill_%d_messages", fillCount);
    Figure(name, bareFill, "ms");
    IRichEditOle* ole = chat->View().GetIRichEditOle();
    Figure("smileys_in_view", ole != NULL ? ole->GetObjectCount() : -1, "objects");
    if (ole != NULL)
        ole->Release();
    Pump();

    // Scrolling a page up: the time, and the smiley redraws within a second.
    HWND parent = ::GetParent(chat->View().m_hWnd);
    g_parentProc = (WNDPROC)SetWindowLongPtrW(parent, GWLP_WNDPROC, (LONG_PTR)CountRedraws);
    PumpFor(500);
    g_redraws = 0;
    PumpFor(1000);
    LONG idle = g_redraws;
    g_redraws = 0;
    start = SysPreciseMs();
    chat->View().SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    chat->View().UpdateWindow();
    double scroll = SysPreciseMs() - start;
    PumpFor(1000);
    LONG scrolled = g_redraws;
    SetWindowLongPtrW(parent, GWLP_WNDPROC, (LONG_PTR)g_parentProc);
    start = SysPreciseMs();
    SendMessageW(bare, WM_VSCROLL, SB_PAGEUP, 0);
    UpdateWindow(bare);
    Figure("scroll_page", scroll, "ms");
    Figure("bare_scroll_page", SysPreciseMs() - start, "ms");
    Figure("smiley_redraws_second_idle", idle, "redraws");
    Figure("smiley_redraws_second_after_scroll", scrolled, "redraws");

    // A burst of burstCount messages into a fresh, minimised window (as at
    // a login after a weekend): shown and receipted.
    delete chat;
    chat = OpenChat();
    chat->ShowWindow(SW_MINIMIZE);
    Pump();
    DestroyWindow(bare);
    bare = BareRichEdit(chat);
    std::string burst = Gbk(L"连发的消息 ;wx");
    int receipts = 0;
    start = SysPreciseMs();
    std::string sent = wire.Sent([&] {
        for (int i = 0; i < burstCount; i++) {
            char id[16];
            snprintf(id, sizeof(id), "b%d", i);
            MessageRecord r = Incoming(burst, id);
            chat->ShowIncomingMessage(&r, TRUE);
        }
        ShownAtTheBottom(chat);
    });
    double burstMs = SysPreciseMs() - start;
    for (size_t at = sent.find("message_status"); at != std::string::npos; at = sent.find("message_status", at + 1))
        receipts++;
    // The bare edit on the screen, its appends painted as the chat's are.
    start = SysPreciseMs();
    for (int i = 0; i < burstCount; i++) {
        BareBatchedAppend(bare, MessageRtf(burst), g_inserter);
        if (i % 50 == 0)
            Pump();
    }
    Pump();
    double bareBurst = SysPreciseMs() - start;
    // Wine's own floor for such a burst: the bare edit's stream-ins with the
    // same smiley objects put in, no paint and no scroll until the end.
    DestroyWindow(bare);
    bare = BareRichEdit(chat);
    double frozenBurst = BareFrozenBurst(bare, MessageRtf(burst), burstCount);
    snprintf(name, sizeof(name), "burst_%d_view_objects", burstCount);
    Figure(name, ObjectsIn(chat->View().m_hWnd), "objects");
    snprintf(name, sizeof(name), "bare_frozen_burst_%d_objects", burstCount);
    Figure(name, ObjectsIn(bare), "objects");
    snprintf(name, sizeof(name), "burst_%d_rate", burstCount);
    Figure(name, burstCount * 1000.0 / burstMs, "messages/s");
    snprintf(name, sizeof(name), "burst_%d_receipts", burstCount);
    Figure(name, receipts, "receipts");
    snprintf(name, sizeof(name), "bare_burst_%d_rate", burstCount);
    Figure(name, burstCount * 1000.0 / bareBurst, "messages/s");
    snprintf(name, sizeof(name), "bare_frozen_burst_%d_rate", burstCount);
    Figure(name, burstCount * 1000.0 / frozenBurst, "messages/s");
    // The burst's baseline is the frozen stream-in with its smileys.
    snprintf(name, sizeof(name), "burst_%d_ms", burstCount);
    Figure(name, burstMs, "ms");
    snprintf(name, sizeof(name), "bare_frozen_burst_%d_ms", burstCount);
    Figure(name, frozenBurst, "ms");
    snprintf(name, sizeof(name), "burst_%d_to_bare_frozen", burstCount);
    Figure(name, frozenBurst > 0 ? burstMs / frozenBurst : 0, "x");
    if (picture != NULL) {
        // The view at the end of the burst, to look at what the frozen
        // appends left on the screen.
        chat->ShowWindow(SW_RESTORE);
        PumpFor(500);
        RECT r;
        chat->GetWindowRect(&r);
        GallerySaveScreen(r, picture);
    }
    delete chat;
    chat = OpenChat();
    DestroyWindow(bare);
    bare = BareRichEdit(chat);
    if (rounds)
        Rounds(wire, chat, bare, 4, 1000);
    delete chat;
    DestroyWindow(bare);
    return 0;
}

} // namespace

// Arguments: the number of messages of the fill (2,000 when none) and of
// the burst (1,000 when none), and where to save a picture of the window
// after the burst (none when missing); or one part alone: "--rounds R N"
// the rounds, R of N lines each; "--clear N [runs [bare N]]" clearing a
// view of N messages (3 runs; the bare edit holding bare N, N when none);
// "--typing N [keys]" a key into an input of N characters (31 keys);
// "--burst N [runs]" N posted messages into a minimised chat (3 runs). A
// fourth argument "--no-rounds" leaves the rounds out (the picture "-":
// none).
int main(int argc, char** argv)
{
    if (argc > 2 && strcmp(argv[1], "--burst") == 0) {
        OleInitialize(NULL);
        LoadLibraryW(L"riched20.dll");
        int result = BurstOnly(atoi(argv[2]), argc > 3 ? atoi(argv[3]) : 3);
        OleUninitialize();
        return result;
    }
    if (argc > 2 && strcmp(argv[1], "--typing") == 0) {
        OleInitialize(NULL);
        LoadLibraryW(L"riched20.dll");
        int result = TypingOnly(atoi(argv[2]), argc > 3 ? atoi(argv[3]) : 31);
        OleUninitialize();
        return result;
    }
    if (argc > 2 && strcmp(argv[1], "--clear") == 0) {
        OleInitialize(NULL);
        LoadLibraryW(L"riched20.dll");
        int count = atoi(argv[2]);
        int result = ClearOnly(count, argc > 3 ? atoi(argv[3]) : 3, argc > 4 ? atoi(argv[4]) : count);
        OleUninitialize();
        return result;
    }
    if (argc > 3 && strcmp(argv[1], "--rounds") == 0) {
        OleInitialize(NULL);
        LoadLibraryW(L"riched20.dll");
        int result = RoundsOnly(atoi(argv[2]), atoi(argv[3]));
        OleUninitialize();
        return result;
    }
    int fillCount = argc > 1 ? atoi(argv[1]) : 2000;
    if (fillCount <= 0)
        fillCount = 2000;
    int burstCount = argc > 2 ? atoi(argv[2]) : 1000;
    if (burstCount <= 0)
        burstCount = 1000;
    OleInitialize(NULL);
    LoadLibraryW(L"riched20.dll");
    std::wstring picture;
    if (argc > 3) {
        wchar_t wide[MAX_PATH] = L"";
        MultiByteToWideChar(CP_ACP, 0, argv[3], -1, wide, MAX_PATH);
        picture = wide;
    }
    bool rounds = !(argc > 4 && strcmp(argv[4], "--no-rounds") == 0);
    int result = Bench(fillCount, burstCount, picture.empty() || picture == L"-" ? NULL : picture.c_str(), rounds);
    OleUninitialize();
    return result;
}
