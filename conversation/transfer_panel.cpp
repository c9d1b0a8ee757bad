// One transfer panel (CChildWindow, transfer_panels.h): a white card with the
// file's icon and name, a progress bar, speed and bytes, and the buttons of
// its state, which post the user's choice to the chat window that holds the
// transfer (found through the registry).
#include "conversation/transfer_panels.h"

#include <shellapi.h>
#include <stdlib.h>

#include "classlib/text_font.h"
#include "conversation/chat_transfers.h"
#include "engine/transfer_internal.h"
#include "foundation/foundation.h"
#include "uikit/skin_path.h"

BEGIN_MESSAGE_MAP(CChildWindow, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_TRANSFER_CANCEL, OnCancel)
    ON_BN_CLICKED(IDC_TRANSFER_ACCEPT, OnAccept)
    ON_BN_CLICKED(IDC_TRANSFER_SAVE_AS, OnSaveAs)
    ON_BN_CLICKED(IDC_TRANSFER_REFUSE, OnRefuse)
END_MESSAGE_MAP()

// Button slots of m_buttons.
enum { BUTTON_CANCEL, BUTTON_ACCEPT, BUTTON_SAVE_AS, BUTTON_REFUSE };

// The speed and bytes row, repainted by progress.
static const RECT kSpeedRow = {0, 55, 217, 71};

CString TransferSpeedText(long long bytesPerSecond)
{
    // Cut to whole kilobytes before formatting, so decimals show only above 1 MB/s: 1536 gives
    // 1.00KB/S, 2,097,152 gives 2.00MB/S, anything under 1024 gives 0.00KB/S.
    long long kilobytes = bytesPerSecond / 1024;
    CString text;
    if (kilobytes < 1024)
        text.Format(L"速度:%.2fKB/S", (double)kilobytes);
    else
        text.Format(L"速度:%.2fMB/S", (double)kilobytes / 1024.0);
    return text;
}

CString TransferBytesText(bool started, long long bytesDone, int size)
{
    long long doneKb = bytesDone / 1024;
    // The unit follows the file's size, not the bytes done. Under 1 MB the size shows one kilobyte
    // more than its whole kilobytes (500 or 0 bytes read 1.00KB); from 1 MB it is whole kilobytes
    // over 1024, so 3,000,000 bytes (2929 KB) read 2.86MB.
    long long sizeKb = size / 1024;
    CString text;
    if (sizeKb < 1024) {
        if (started)
            text.Format(L"%.2fKB/%.2fKB", (double)doneKb, (double)(sizeKb + 1));
        else
            text.Format(L"%.2fKB", (double)(sizeKb + 1));
    } else {
        if (started)
            text.Format(L"%.2fMB/%.2fMB", (double)doneKb / 1024.0, (double)sizeKb / 1024.0);
        else
            text.Format(L"%.2fMB", (double)sizeKb / 1024.0);
    }
    return text;
}

// Keeps its own copy of the id, empty for NULL, released with free in the destructor.
CChildWindow::CChildWindow(const char* transferId) : m_transferId(StrDup(transferId ? transferId : "")) {}

CChildWindow::~CChildWindow()
{
    if (m_hWnd != NULL)
        DestroyWindow();
    if (m_icon != NULL)
        DestroyIcon(m_icon);
    free(m_transferId);
}

BOOL CChildWindow::Create(CCSendFile* list)
{
    m_list = list;
    LPCWSTR className = AfxRegisterWndClass(0, LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    if (!CWnd::Create(className, L"", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, TRANSFER_PANEL_WIDTH,
                      TRANSFER_PANEL_HEIGHT), list, 0))
        return FALSE;
    if (!m_progress.Create(WS_CHILD | WS_VISIBLE, CRect(5, 41, 216, 49), this, IDC_TRANSFER_PROGRESS))
        return FALSE;
    // A first range; Init sets it to the file size.
    m_progress.SetRange(0, 100);
    return TRUE;
}

void CChildWindow::Init(int kind, const CString& fileName, int key, int size)
{
    // A send panel gets only Cancel, a receive panel Accept, Save As and Refuse; Cancel and Refuse
    // share a place because no panel has both.
    static const struct {
        int slot, kind, id;
        const wchar_t* caption;
        RECT place;
    } kButtons[] = {
        {BUTTON_CANCEL, TRANSFER_KIND_SEND, IDC_TRANSFER_CANCEL, L"取消", {193, 72, 219, 88}},
        {BUTTON_ACCEPT, TRANSFER_KIND_RECEIVE, IDC_TRANSFER_ACCEPT, L"接收", {15, 72, 39, 88}},
        {BUTTON_SAVE_AS, TRANSFER_KIND_RECEIVE, IDC_TRANSFER_SAVE_AS, L"另存为", {68, 72, 104, 88}},
        {BUTTON_REFUSE, TRANSFER_KIND_RECEIVE, IDC_TRANSFER_REFUSE, L"拒绝", {193, 72, 219, 88}},
    };
    m_kind = kind;
    m_fileName = fileName;
    m_key = key;
    m_fileSize = size;
    m_progress.SetRange(0, size);
    CString picture = SkinFilePath(L"SendFile\\white.ico");
    for (const auto& b : kButtons) {
        if (b.kind != kind)
            continue;
        CSkinBtn& button = m_buttons[b.slot];
        // A button that fails to create keeps a NULL m_hWnd, which HideAcceptButtons and
        // GiveButtonsTheCard skip.
        if (!button.Create(b.caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, b.place, this, b.id))
            continue;
        button.SetImages(picture, picture, picture, picture);
        button.m_captionFont.CreatePointFont(92, L"Arial");
        button.m_captionX = 0;
        button.m_captionY = 1;
        // COLORREF is 0x00BBGGRR, so the caption is blue, and black on hover.
        button.m_normalTextColour = 0xFF0000;
        button.m_hoverTextColour = 0;
    }
    // The file type's icon, once.
    SHFILEINFOW info = {};
    // SHGFI_USEFILEATTRIBUTES takes the icon from the name alone, so the file need not exist; the
    // icon is destroyed with the panel.
    if (SHGetFileInfoW(m_fileName, FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_ICON | SHGFI_USEFILEATTRIBUTES))
        m_icon = info.hIcon;
    // After the buttons and the icon exist, since the card drawn for the buttons includes the
    // icon.
    GiveButtonsTheCard();
    // A first place from the key; AddItem's PlacePanels, right after Init, moves it to its index
    // place.
    MoveWindow(TRANSFER_PANEL_X, key * TRANSFER_PANEL_HEIGHT - 99, TRANSFER_PANEL_WIDTH, TRANSFER_PANEL_HEIGHT);
    ShowWindow(SW_SHOW);
}

void CChildWindow::SetProgress(long long bytes)
{
    // Later calls only store the count; the first also starts the one-second timer that shows it.
    m_bytesDone = bytes;
    if (m_started)
        return; // the timer shows it
    m_started = 1;
    m_progress.SetPos((int)bytes);
    SetTimer(TRANSFER_SPEED_TIMER, 1000);
    InvalidateRect(&kSpeedRow, FALSE);
}

void CChildWindow::HideAcceptButtons()
{
    for (int slot : {BUTTON_ACCEPT, BUTTON_SAVE_AS})
        if (m_buttons[slot].m_hWnd != NULL)
            m_buttons[slot].ShowWindow(SW_HIDE);
}

void CChildWindow::OnTimer(UINT_PTR id)
{
    if (id != TRANSFER_SPEED_TIMER) {
        Default();
        return;
    }
    if (m_cancelled || m_removed) {
        // A cancelled or removed panel stops its timer at the next tick.
        KillTimer(TRANSFER_SPEED_TIMER);
        return;
    }
    m_progress.SetPos((int)m_bytesDone);
    // Speed is the bytes gained since the last tick, one second apart: 40,960 then 143,360 give
    // 102,400, shown as 100.00KB/S.
    m_bytesPerSecond = m_bytesDone - m_bytesAtTick;
    m_bytesAtTick = m_bytesDone;
    InvalidateRect(&kSpeedRow, FALSE);
}

BOOL CChildWindow::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    return TRUE; // painted whole in OnPaint
}

void CChildWindow::Draw(CDC* dc)
{
    // Draws the whole card onto any DC; both OnPaint's buffer and the button backgrounds use it.
    CRect client(0, 0, TRANSFER_PANEL_WIDTH, TRANSFER_PANEL_HEIGHT);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    CFont title;
    title.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ChineseTextCharset(DEFAULT_CHARSET), 0, 0, 0, 0, L"Arial");
    HFONT old = dc->SelectObject(title.m_hObject);
    dc->SetTextColor(0x808080);
    CRect titleRect(50, 0, 156, 16);
    dc->DrawText(m_kind == TRANSFER_KIND_SEND ? CString(L"发送文件请求：") : CString(L"收到文件请求："), &titleRect,
                 DT_LEFT | DT_SINGLELINE);
    dc->SetTextColor(RGB(0, 0, 0));
    CRect nameRect(50, 18, 215, 34);
    dc->DrawText(m_fileName, &nameRect, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    CFont small;
    small.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ChineseTextCharset(DEFAULT_CHARSET), 0, 0, 0, 0, L"Arial");
    dc->SelectObject(small.m_hObject);
    if (m_started) {
        CRect speedRect(5, 55, 100, 71);
        dc->DrawText(TransferSpeedText(m_bytesPerSecond), &speedRect, DT_LEFT | DT_SINGLELINE);
    }
    CString bytes = TransferBytesText(m_started != 0, m_bytesDone, m_fileSize);
    // The box is estimated at 6 pixels per character and right-aligned at 217; DT_NOCLIP lets a
    // longer text spill left.
    CRect bytesRect(217 - 6 * bytes.GetLength(), 55, 217, 71);
    dc->DrawText(bytes, &bytesRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    dc->SelectObject(old);
    if (m_icon != NULL)
        dc->DrawIconEx(7, 2, m_icon, 0, 0);
}

void CChildWindow::GiveButtonsTheCard()
{
    // A button's face is narrower than its caption; around it the button
    // shows its background, which would otherwise be a copy of whatever the
    // screen held there when it first painted (black, while the chat window
    // was still coming up).
    CClientDC screen(NULL);
    CDC card;
    CBitmap bitmap;
    if (!card.CreateCompatibleDC(screen.m_hDC) ||
        !bitmap.CreateCompatibleBitmap(screen.m_hDC, TRANSFER_PANEL_WIDTH, TRANSFER_PANEL_HEIGHT))
        return;
    HGDIOBJ oldBitmap = SelectObject(card.m_hDC, bitmap.m_hObject);
    Draw(&card);
    // Each button takes its part of this one drawing, at its offset inside the panel.
    for (CSkinBtn& button : m_buttons) {
        if (button.m_hWnd == NULL)
            continue;
        CRect place;
        button.GetWindowRect(&place);
        ScreenToClient(&place);
        button.SetBackground(card.m_hDC, place.left, place.top);
    }
    SelectObject(card.m_hDC, oldBitmap);
}

void CChildWindow::OnPaint()
{
    CPaintDC paint(this);
    CDC buffer;
    CBitmap bitmap;
    // Drawn into a memory bitmap and copied in one BitBlt, with erasing skipped, so the card never
    // shows half drawn.
    buffer.CreateCompatibleDC(paint.m_hDC);
    bitmap.CreateCompatibleBitmap(paint.m_hDC, TRANSFER_PANEL_WIDTH, TRANSFER_PANEL_HEIGHT);
    HGDIOBJ oldBitmap = SelectObject(buffer.m_hDC, bitmap.m_hObject);
    Draw(&buffer);
    paint.BitBlt(0, 0, TRANSFER_PANEL_WIDTH, TRANSFER_PANEL_HEIGHT, buffer.m_hDC, 0, 0, SRCCOPY);
    SelectObject(buffer.m_hDC, oldBitmap);
}

// The chat window the panel's list belongs to (NULL: none).
TransferOwner* CChildWindow::Owner() const
{
    // NULL when the panel has no list, the list no host, or the host no owner.
    return m_list != NULL && m_list->m_host != NULL ? m_list->m_host->m_owner : NULL;
}

// The offer this receive panel shows, while its chat knows it.
IncomingTransfer* CChildWindow::Offer() const
{
    IncomingTransfer* record = TransferFindOffer(Owner(), m_transferId);
    return record != NULL && record->offer != NULL ? record : NULL;
}

void CChildWindow::PostToChat(UINT message, LPARAM transferId)
{
    // A send panel needs its sending record, a receive panel its offer; nothing is posted once the
    // chat has forgotten the transfer or has no window. Posting lets the click handler return
    // before the chat acts.
    bool known = m_kind == TRANSFER_KIND_SEND ? TransferFindSending(Owner(), m_transferId) != NULL : Offer() != NULL;
    HWND window = known ? ChatTransferOwnerWindow(Owner()) : NULL;
    if (window != NULL)
        ::PostMessageW(window, message, 0, transferId);
}

// The offer's own copy of the transfer id (it lives as long as the record).
LPARAM CChildWindow::OfferId() const
{
    IncomingTransfer* record = Offer();
    return record != NULL ? (LPARAM)record->offer->transferId : 0;
}

void CChildWindow::Cancel()
{
    // Set before posting, so the list's SetProgress answers 1 and the timer stops even when no
    // chat window gets the message.
    m_cancelled = 1;
    PostToChat(m_kind == TRANSFER_KIND_SEND ? WM_TRANSFER_CANCEL_SEND : WM_TRANSFER_CANCEL_RECEIVE,
               (LPARAM)m_transferId);
}

void CChildWindow::OnCancel()
{
    Cancel();
}

void CChildWindow::OnAccept()
{
    PostToChat(WM_TRANSFER_RECEIVE, (LPARAM)m_transferId);
}

void CChildWindow::OnSaveAs()
{
    // Save As and Refuse pass the offer's own id; Accept and Cancel pass the panel's copy.
    LPARAM offerId = OfferId();
    if (offerId != 0)
        PostToChat(WM_TRANSFER_SAVE_AS, offerId);
}

void CChildWindow::OnRefuse()
{
    // The list hides this panel and keeps it in its removed panels, so the lines below still run
    // on a live object and m_list still leads to the chat.
    if (m_list != NULL)
        m_list->RemoveItem(m_key);
    PostMessage(WM_NULL);
    LPARAM offerId = OfferId();
    if (offerId != 0)
        PostToChat(WM_TRANSFER_REFUSE, offerId);
}
