/*
 * menu.cpp - menu loading, texts and pop-up tracking.
 */
#include "classlib/menu.h"

#include "classlib/app.h"
#include "classlib/wnd.h"

BOOL CMenu::LoadMenu(UINT id)
{
    return Attach(::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    int length = ::GetMenuStringW(m_hMenu, id, NULL, 0, flags);
    wchar_t* buffer = text.GetBufferSetLength(length + 1);
    int got = ::GetMenuStringW(m_hMenu, id, buffer, length + 1, flags);
    text.ReleaseBuffer(got);
    return got;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT ignored)
{
    (void)ignored;
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner != NULL ? owner->m_hWnd : NULL, NULL);
}
