/*
 * status_text_editor.h - the editor of the status element (CSkinEditbtn,
 * skin_edit.h): a CTaskMessageRichEdit that ends the element's editing when
 * it loses the keyboard (a click anywhere else) and cancels it on Esc (the
 * last committed text comes back). UI thread.
 */
#ifndef VANTRI_UIKIT_STATUS_TEXT_EDITOR_H
#define VANTRI_UIKIT_STATUS_TEXT_EDITOR_H

#include "uikit/task_message_rich_edit.h"

class CSkinEditbtn;

class CStatusTextEditor : public CTaskMessageRichEdit {
public:
    CSkinEditbtn* m_element = NULL; // the element it edits for (set by the element)

protected:
    // Esc while editing: the element's CancelEdit; other keys as the rich edit has them.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    // Losing the keyboard while editing: the element's EndEdit.
    void OnKillFocus(CWnd* next);
    // The rich edit's answer, plus Esc wanted while editing (a dialog would
    // take it for its cancel button).
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

#endif
