/*
 * task_message_rich_edit.h - CTaskMessageRichEdit: a plain rich edit whose
 * links open in the browser (web and mail addresses only, see
 * browser_link.h). The chat window and the status-message editor hold one.
 * UI thread.
 */
#ifndef VANTRI_UIKIT_TASK_MESSAGE_RICH_EDIT_H
#define VANTRI_UIKIT_TASK_MESSAGE_RICH_EDIT_H

#include "classlib/classlib.h"
#include "classlib/rich_edit.h"

// Log code of a failed or refused browser start from this edit.

class CTaskMessageRichEdit : public CRichEditCtrl {
protected:
    // Reflected EN_LINK: a press opens the link's text (result 1), a release
    // answers 1, other link messages 0.
    void OnLink(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

#endif
