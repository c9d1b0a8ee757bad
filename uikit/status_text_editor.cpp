/*
 * status_text_editor.cpp - the status element's editor: Esc and the loss of
 * the keyboard end the element's editing.
 */
#include "uikit/status_text_editor.h"

#include "uikit/skin_edit.h"

// Esc or the loss of focus ends the CSkinEditbtn element's editing, but only while the element is
// editing and not read-only; otherwise the rich edit handles the message as usual.
BEGIN_MESSAGE_MAP(CStatusTextEditor, CTaskMessageRichEdit)
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
END_MESSAGE_MAP()

static bool Editing(const CSkinEditbtn* element)
{
    // A NULL element counts as not editing, so an editor with no element never cancels or ends
    // anything.
    return element != NULL && element->m_editing && !element->m_readOnly;
}

void CStatusTextEditor::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_ESCAPE && Editing(m_element)) {
        // Esc stops here: Default is not called, so the rich edit never sees the key.
        m_element->CancelEdit();
        return;
    }
    Default();
}

void CStatusTextEditor::OnKillFocus(CWnd*)
{
    // The rich edit handles the focus loss first; only then does the element end editing.
    Default();
    if (Editing(m_element))
        m_element->EndEdit();
}

LRESULT CStatusTextEditor::OnGetDlgCode(WPARAM wParam, LPARAM lParam)
{
    LRESULT code = Default();
    const MSG* message = (const MSG*)lParam;
    // Only Esc key-downs while editing are claimed, so every other key keeps the dialog's usual
    // handling.
    if (wParam == VK_ESCAPE && message != NULL && message->message == WM_KEYDOWN && Editing(m_element))
        code |= DLGC_WANTMESSAGE;
    return code;
}
