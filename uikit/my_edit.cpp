/*
 * my_edit.cpp - the 30-character cut of CMyEdit.
 */
#include "uikit/my_edit.h"

#include <stdlib.h>
#include <string.h>

#include "foundation/thread_error.h"
#include "foundation/threads.h"

// Holds a rich edit to 30 characters. Change notifications, switched on at creation, reach
// OnChange. Once the selection starts at or past the limit, OnChange selects from there to the end
// and streams text in over that range from a member source, locking the control's mutex when one
// exists.
BEGIN_MESSAGE_MAP(CMyEdit, CRichEditCtrl)
    ON_WM_CREATE()
    ON_EN_CHANGE_REFLECT(OnChange)
END_MESSAGE_MAP()

CMyEdit::CMyEdit() : m_brush((HBRUSH)::GetStockObject(NULL_BRUSH))
{
    m_mutex = SysCreateMutex(); // NULL: ERR_CREATE_MUTEX recorded, the operations run unlocked
}

CMyEdit::~CMyEdit()
{
    DestroyWindow();
    free(m_stream.bytes);
    if (m_mutex != NULL)
        ::CloseHandle(m_mutex);
}

int CMyEdit::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    SetEventMask(ENM_CHANGE | ENM_SCROLL | ENM_SELCHANGE);
    return 0;
}

void CMyEdit::OnChange()
{
    CHARRANGE selection = {0, 0};
    GetSel(selection);
    // With the selection starting at 35, the tail from 30 on is cut. With it starting at 12, this
    // returns at once, however long the text is.
    if (selection.cpMin < MY_EDIT_LIMIT)
        return;
    if (m_mutex != NULL && ::WaitForSingleObject(m_mutex, INFINITE) != WAIT_OBJECT_0) {
        SetError(ERR_TIMEOUT, NULL);
        return;
    }
    free(m_stream.bytes);
    m_stream = RichEditStreamSource{NULL, 0, 0};
    SetSel(MY_EDIT_LIMIT, -1);
    EDITSTREAM stream = {(DWORD_PTR)&m_stream, 0, RichEditStreamSourceRead};
    StreamIn(SF_TEXT | SFF_SELECTION, stream);
    if (m_mutex != NULL)
        ::ReleaseMutex(m_mutex);
}

