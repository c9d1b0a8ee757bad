/*
 * controls.cpp - the standard controls' text readers.
 */
#include "classlib/controls.h"

int CListBox::GetText(int index, CString& text) const
{
    // The buffer is sized from LB_GETTEXTLEN plus one for the terminator. The string is then
    // trimmed to the length copied.
    int length = (int)SendMessage(LB_GETTEXTLEN, index);
    text.Empty();
    // For a bad index, the result is LB_ERR and text is left empty.
    if (length == LB_ERR)
        return LB_ERR;
    wchar_t* buffer = text.GetBufferSetLength(length + 1);
    int got = (int)SendMessage(LB_GETTEXT, index, (LPARAM)buffer);
    text.ReleaseBuffer(got >= 0 ? got : 0);
    return got;
}

int CComboBox::GetLBText(int index, CString& text) const
{
    // Works like CListBox::GetText with the combo box messages, returning CB_ERR and an empty
    // string for an index out of range.
    int length = (int)SendMessage(CB_GETLBTEXTLEN, index);
    text.Empty();
    if (length == CB_ERR)
        return CB_ERR;
    wchar_t* buffer = text.GetBufferSetLength(length + 1);
    int got = (int)SendMessage(CB_GETLBTEXT, index, (LPARAM)buffer);
    text.ReleaseBuffer(got >= 0 ? got : 0);
    return got;
}
