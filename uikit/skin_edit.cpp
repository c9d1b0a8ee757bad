/*
 * skin_edit.cpp - the input frame element, the 30-character rich edit, the
 * status element, and the skin's operations that add them.
 */
#include "uikit/skin_edit.h"

#include <stdlib.h>
#include <string.h>

#include "uikit/skin_colour.h"
#include "uikit/skin_dlg.h"

// Shared by both edit elements; CSkinEditbtn strips WS_VISIBLE so that its editor starts hidden.
static const DWORD kSkinEditStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_WANTRETURN;

// A static, so it starts as NULL; without a SetOwnStatusTextHook call EndEdit skips the call.
static OwnStatusTextHook g_ownStatusTextHook;

void SetOwnStatusTextHook(OwnStatusTextHook hook)
{
    g_ownStatusTextHook = hook;
}

// --- CSkinEdit -------------------------------------------------------------

CSkinEdit::CSkinEdit(HWND dialog, int id, const RECT& client, const RECT& given, int spaceRight, BOOL showEdit)
    : CControlBase(dialog, id, client, given, L"", TRUE, FALSE, 40, 90, 0), m_showEdit(showEdit ? 1 : 0),
      m_dialog(dialog), m_spaceRight(spaceRight), m_frameColour(GetAppSkinColour())
{
}

// White inside, a 1-pixel frame along the top and left edges and, one pixel
// outside, along the right and bottom edges (the bottom one pixel longer).
static void DrawWhiteFrame(HDC dc, const CRect& rect, COLORREF colour)
{
    ::FillRect(dc, &rect, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    // The old object is selected back before DeleteObject, since a GDI object should not be
    // deleted while still selected into a DC.
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, rect.left, rect.bottom, NULL);
    ::LineTo(dc, rect.left, rect.top);
    ::LineTo(dc, rect.right, rect.top);
    ::LineTo(dc, rect.right, rect.bottom);
    ::LineTo(dc, rect.left - 1, rect.bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// The hosted edit is placed 5,4 inside the frame, 17 high and as wide as the frame less spaceRight
// less 17: a 200-wide frame with spaceRight 20 gives 163.
void CSkinEdit::Draw(HDC dc, int, int, int, int, int, int, BOOL)
{
    // An invisible element returns before creation, so the hosted edit is not created until the
    // first draw while visible.
    if (!m_visible)
        return;
    if (m_notCreated) {
        // Cleared before Create, so a failed Create is not retried; the m_hWnd checks below cover
        // that case.
        m_notCreated = 0;
        m_edit.Create(kSkinEditStyle, CRect(0, 0, 10, 20), CWnd::FromHandle(m_dialog), m_id);
        m_edit.SetFont(m_font.m_hObject, FALSE); // not the rich edit's bold default
        m_edit.ShowWindow(m_showEdit ? SW_SHOW : SW_HIDE);
    }
    // A disabled element hides its edit and draws no frame.
    if (m_disabled) {
        if (m_edit.m_hWnd != NULL)
            m_edit.ShowWindow(SW_HIDE);
        return;
    }
    DrawWhiteFrame(dc, m_rect, m_frameColour);
    if (m_edit.m_hWnd != NULL) {
        m_edit.ShowWindow(m_showEdit ? SW_SHOW : SW_HIDE);
        m_edit.MoveWindow(m_rect.left + 5, m_rect.top + 4, m_rect.Width() - m_spaceRight - 17, 17);
    }
}

// --- CSkinEditbtn ----------------------------------------------------------

CSkinEditbtn::CSkinEditbtn(HWND dialog, const RECT& client, const RECT& given, BOOL readOnly)
    : CControlBase(dialog, SKIN_ID_STATUS_ELEMENT, client, given, L"", TRUE, FALSE, 40, 90, 0),
      m_readOnly(readOnly ? 1 : 0), m_dialog(dialog)
{
    // Unlike CSkinEdit, the editor exists from construction, so its text can be set before the
    // first draw.
    m_editor.Create(kSkinEditStyle & ~WS_VISIBLE, CRect(0, 0, 10, 20), CWnd::FromHandle(dialog),
                    SKIN_ID_STATUS_ELEMENT);
    m_editor.m_element = this;
    m_editor.SetFont(m_font.m_hObject, FALSE);
    if (m_readOnly) {
        m_editor.SetReadOnly(TRUE);
        m_editor.SetBackgroundColor(FALSE, RGB(255, 255, 255));
    }
}

// Shows the editor in place (a read-only one only with a text).
static void PlaceEditor(CSkinEditbtn* element)
{
    // An editable element always shows its editor; a read-only one stays hidden while it has no
    // text.
    BOOL show = !(element->m_readOnly && element->m_editor.GetWindowTextLength() == 0);
    element->m_editor.ShowWindow(show ? SW_SHOW : SW_HIDE);
    element->m_editor.MoveWindow(element->m_rect.left + 5, element->m_rect.top + 4, element->m_rect.Width() - 15, 17);
}

void CSkinEditbtn::BeginEdit()
{
    // Set even when read-only, so Draw takes the editing branch, which only places the editor
    // without a frame.
    m_editing = 1;
    if (m_readOnly)
        return;
    // The user clicked it: the keys go to it from now on.
    PlaceEditor(this);
    m_editor.SetFocus();
    m_editor.SetSel(0, -1);
    ::InvalidateRect(m_dialog, &m_rect, FALSE);
}

void CSkinEditbtn::CancelEdit()
{
    // Not editing any more before the editor hides and loses the keyboard,
    // so that its loss commits nothing.
    m_editing = 0;
    // Whatever was typed is replaced by the last committed text.
    m_editor.SetWindowText(m_lastText);
    m_editor.SetSel(0, -1);
    m_editor.ShowWindow(SW_HIDE);
    ::InvalidateRect(m_dialog, &m_rect, FALSE);
}

void CSkinEditbtn::CancelPress()
{
    if (!m_editing)
        m_editor.ShowWindow(SW_HIDE);
}

void CSkinEditbtn::ShowCommittedText(LPCWSTR text)
{
    // NULL is taken as an empty text.
    m_lastText = text != NULL ? text : L"";
    // While the user edits, only m_lastText changes; a later CancelEdit puts this new text into
    // the editor.
    if (m_editing && !m_readOnly)
        return;
    if (m_editor.GetWindowText() != m_lastText)
        m_editor.SetWindowText(m_lastText);
    ::InvalidateRect(m_dialog, &m_rect, FALSE);
}

void CSkinEditbtn::Draw(HDC dc, int mouseX, int mouseY, int, int, int, int, BOOL pressed)
{
    // The caption is re-read from the editor on every draw, so it follows typing and committed
    // texts alike.
    m_caption = m_editor.GetWindowText();
    if (m_editing || pressed) {
        if (!m_readOnly)
            DrawWhiteFrame(dc, m_rect, SKIN_EDITBTN_FRAME);
        PlaceEditor(this);
        return;
    }
    // The hover frame is drawn for an editable element when the pointer is over it or it is
    // toggled.
    if (!m_readOnly && (Contains(mouseX, mouseY) || m_toggled))
        DrawFrameBox(m_rect, dc, this, 40, 90);
    if (m_caption.IsEmpty() && !m_readOnly)
        m_caption = SKIN_EDITBTN_PROMPT;
    COLORREF skin = GetAppSkinColour();
    // Above 129 the text is dark: the default skin (55, 143, 193) sums to 391, mean 130, so it
    // gets dark text.
    int mean = (GetRValue(skin) + GetGValue(skin) + GetBValue(skin)) / 3;
    CRect text(m_rect.left + 3, m_rect.top + 5, m_rect.right - 3, m_rect.bottom - 3);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(dc, mean > 129 ? SKIN_ELEMENT_DARK_TEXT : RGB(255, 255, 255));
    HGDIOBJ oldFont = ::SelectObject(dc, m_font.m_hObject);
    ::DrawTextW(dc, m_caption, -1, &text, DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
}

void CSkinEditbtn::EndEdit()
{
    m_editing = 0; // first: hiding the editor takes its keyboard
    m_editor.ShowWindow(SW_HIDE);
    CString text = m_editor.GetWindowText();
    m_editor.SetSel(0, -1);
    // An unchanged text or a read-only element returns without calling the hook or repainting.
    if (text == m_lastText || m_readOnly)
        return;
    // Updated before the hook runs, so a later CancelEdit restores this text.
    m_lastText = text;
    // Saving, sending and showing it are the shell's (the hook).
    if (g_ownStatusTextHook != NULL)
        g_ownStatusTextHook(text);
    ::InvalidateRect(m_dialog, &m_rect, FALSE);
}

// --- the skin's operations -------------------------------------------------

static RECT ClientRectOf(HWND window)
{
    // Zeroed so that a failed GetClientRect yields an empty rectangle.
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(window, &client);
    return client;
}

void CSkinDlg::AddEdit(int id, int left, int top, int right, int bottom, int spaceRight, BOOL showEdit)
{
    // Edit frames go to m_editFrames, where ShowEditFrames reaches them.
    AddEditFrameElement(
        new CSkinEdit(m_hWnd, id, ClientRectOf(m_hWnd), CRect(left, top, right, bottom), spaceRight, showEdit));
}

void CSkinDlg::AddEditbtn(int left, int top, int right, int bottom, BOOL readOnly)
{
    // The status element goes among the clickable elements, so FindButton and ShowButton find it
    // by SKIN_ID_STATUS_ELEMENT.
    AddClickableElement(new CSkinEditbtn(m_hWnd, ClientRectOf(m_hWnd), CRect(left, top, right, bottom), readOnly));
}
