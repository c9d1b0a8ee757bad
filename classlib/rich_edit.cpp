/*
 * rich_edit.cpp - loading the rich edit library and reading text ranges.
 */
#include "classlib/rich_edit.h"

#include "classlib/com/system_library.h"

static INIT_ONCE g_richEditOnce = INIT_ONCE_STATIC_INIT;

// Always returns TRUE, so the load runs once per process whether or not either library was found.
// ClassName then checks which class exists.
static BOOL CALLBACK LoadRichEdit(PINIT_ONCE, PVOID, PVOID*)
{
    if (SystemLibraryLoad(L"msftedit.dll") == NULL)
        SystemLibraryLoad(L"riched20.dll");
    return TRUE;
}

LPCWSTR CRichEditCtrl::ClassName()
{
    ::InitOnceExecuteOnce(&g_richEditOnce, LoadRichEdit, NULL, NULL);
    WNDCLASSW info;
    // The class may be registered globally or only in the msftedit module. If neither lookup finds
    // it, the older class name is used.
    if (::GetClassInfoW(NULL, MSFTEDIT_CLASS, &info) || ::GetClassInfoW(::GetModuleHandleW(L"msftedit.dll"), MSFTEDIT_CLASS, &info))
        return MSFTEDIT_CLASS;
    return RICHEDIT_CLASSW;
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(ClassName(), NULL, style, rect, parent, id);
}

CString CRichEditCtrl::GetTextRange(long first, long last) const
{
    CString text;
    // A reversed range, or one over 1<<26 characters, gives an empty string. For example first 5,
    // last 9 needs a 5-character buffer: 4 characters plus the terminator.
    if (last < first || last - first > (1 << 26))
        return text;
    TEXTRANGEW range;
    range.chrg.cpMin = first;
    range.chrg.cpMax = last;
    range.lpstrText = text.GetBufferSetLength(last - first + 1);
    long got = (long)SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
    // The copied count excludes the terminator; a negative reply is treated as nothing copied.
    text.ReleaseBuffer(got >= 0 ? got : 0);
    return text;
}

CString CRichEditCtrl::GetSelText() const
{
    CHARRANGE range = {0, 0};
    GetSel(range);
    return GetTextRange(range.cpMin, range.cpMax);
}
