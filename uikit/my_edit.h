/*
 * my_edit.h - CMyEdit: a rich edit that keeps its text within 30 characters
 * once the caret reaches that point (the main window's search box, hosted by
 * a CSkinEdit frame). Text put in before character 30 may leave it longer
 * until the caret next stands at or beyond 30 during a change.
 * UI thread; its mutex only serialises its own stream buffer.
 */
#ifndef VANTRI_UIKIT_MY_EDIT_H
#define VANTRI_UIKIT_MY_EDIT_H

#include "classlib/classlib.h"
#include "classlib/rich_edit.h"
#include "uikit/rich_edit_stream.h"

// CMyEdit keeps at most this many characters once the caret reaches them.
#define MY_EDIT_LIMIT 30

class CMyEdit : public CRichEditCtrl {
public:
    CMyEdit();
    ~CMyEdit() override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    // Cuts everything from character 30 on when the selection starts there.
    void OnChange();
    DECLARE_MESSAGE_MAP()

private:
    HBRUSH m_brush;
    RichEditStreamSource m_stream = {NULL, 0, 0}; // the stream buffer
    HANDLE m_mutex;
};

#endif
