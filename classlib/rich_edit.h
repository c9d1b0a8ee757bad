/*
 * rich_edit.h - CRichEditCtrl: the rich edit control (RichEdit 2.0 and later,
 * loaded on first Create). Each method is one SendMessage. UI thread only.
 */
#ifndef VANTRI_CLASSLIB_RICH_EDIT_H
#define VANTRI_CLASSLIB_RICH_EDIT_H

#include <richedit.h>
#include <richole.h>

#include "classlib/wnd.h"

// A window wrapper whose methods send rich edit messages to m_hWnd through CWnd::SendMessage.
class CRichEditCtrl : public CWnd {
public:
    // Loads the control's library and creates it; FALSE on failure.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Loads the library once per process, then names the newer class when registered, else the
    // RichEdit 2.0 class.
    static LPCWSTR ClassName();

    long GetTextLength() const { return (long)SendMessage(WM_GETTEXTLENGTH); }
    // The default code page 1200 asks for the length in UTF-16 units.
    long GetTextLengthEx(DWORD flags = GTL_DEFAULT, UINT codePage = 1200) const
    {
        GETTEXTLENGTHEX ex = {flags, codePage};
        return (long)SendMessage(EM_GETTEXTLENGTHEX, (WPARAM)&ex);
    }
    // Reads the selection as character positions; cpMin equal to cpMax means a caret with no
    // selection.
    void GetSel(CHARRANGE& range) const { SendMessage(EM_EXGETSEL, 0, (LPARAM)&range); }
    void GetSel(long& start, long& end) const
    {
        CHARRANGE range = {0, 0};
        GetSel(range);
        start = range.cpMin;
        end = range.cpMax;
    }
    void SetSel(long start, long end)
    {
        CHARRANGE range = {start, end};
        SendMessage(EM_EXSETSEL, 0, (LPARAM)&range);
    }
    void SetSel(CHARRANGE& range) { SendMessage(EM_EXSETSEL, 0, (LPARAM)&range); }
    CString GetSelText() const;
    CString GetTextRange(long first, long last) const;
    // The canUndo flag travels in wParam and lets the replacement be undone.
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, (LPARAM)text); }
    void HideSelection(BOOL hide, BOOL permanent) { SendMessage(EM_HIDESELECTION, hide, permanent); }
    DWORD GetEventMask() const { return (DWORD)SendMessage(EM_GETEVENTMASK); }
    DWORD SetEventMask(DWORD mask) { return (DWORD)SendMessage(EM_SETEVENTMASK, 0, mask); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
    COLORREF SetBackgroundColor(BOOL useSystem, COLORREF color) { return (COLORREF)SendMessage(EM_SETBKGNDCOLOR, useSystem, color); }
    // A limit of 0 tells the control to use its default limit.
    void LimitText(long max = 0) { SendMessage(EM_EXLIMITTEXT, 0, max); }
    // Each format call sets cbSize itself, so callers fill only the mask and fields they use.
    BOOL SetDefaultCharFormat(CHARFORMAT2W& cf) { cf.cbSize = sizeof(cf); return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf); }
    BOOL SetSelectionCharFormat(CHARFORMAT2W& cf) { cf.cbSize = sizeof(cf); return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf); }
    // SCF_WORD is combined with SCF_SELECTION because the word form applies to the selection.
    BOOL SetWordCharFormat(CHARFORMAT2W& cf) { cf.cbSize = sizeof(cf); return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, (LPARAM)&cf); }
    DWORD GetDefaultCharFormat(CHARFORMAT2W& cf) const { cf.cbSize = sizeof(cf); return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf); }
    DWORD GetSelectionCharFormat(CHARFORMAT2W& cf) const { cf.cbSize = sizeof(cf); return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf); }
    BOOL SetParaFormat(PARAFORMAT2& pf) { pf.cbSize = sizeof(pf); return (BOOL)SendMessage(EM_SETPARAFORMAT, 0, (LPARAM)&pf); }
    DWORD GetParaFormat(PARAFORMAT2& pf) const { pf.cbSize = sizeof(pf); return (DWORD)SendMessage(EM_GETPARAFORMAT, 0, (LPARAM)&pf); }
    // Streams through es's callback; format SF_RTF, SF_TEXT, with SFF_SELECTION etc.
    long StreamIn(int format, EDITSTREAM& es) { return (long)SendMessage(EM_STREAMIN, format, (LPARAM)&es); }
    // Returns the number of characters written; the EDITSTREAM's callback and error field report
    // failures.
    long StreamOut(int format, EDITSTREAM& es) { return (long)SendMessage(EM_STREAMOUT, format, (LPARAM)&es); }
    BOOL SetOLECallback(IRichEditOleCallback* callback) { return (BOOL)SendMessage(EM_SETOLECALLBACK, 0, (LPARAM)callback); }
    // The control's OLE interface (AddRef'd); NULL when it has none.
    IRichEditOle* GetIRichEditOle() const
    {
        IRichEditOle* ole = NULL;
        // The control fills ole only when it has an OLE interface; otherwise the NULL set above is
        // returned.
        SendMessage(EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
        return ole;
    }
    // EM_AUTOURLDETECT returns zero on success, hence the negation.
    BOOL SetAutoURLDetect(BOOL enable = TRUE) { return !SendMessage(EM_AUTOURLDETECT, enable); }
    UINT SetOptions(WORD op, DWORD flags) { return (UINT)SendMessage(EM_SETOPTIONS, op, flags); }
    int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
    int GetFirstVisibleLine() const { return (int)SendMessage(EM_GETFIRSTVISIBLELINE); }
    // The message takes characters in wParam and lines in lParam, the reverse of this method's
    // order.
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, chars, lines); }
    // Line -1 means the line holding the caret.
    int LineIndex(int line = -1) const { return (int)SendMessage(EM_LINEINDEX, line); }
    int LineLength(int index = -1) const { return (int)SendMessage(EM_LINELENGTH, index); }
    long LineFromChar(long index) const { return (long)SendMessage(EM_EXLINEFROMCHAR, 0, index); }
    CPoint PosFromChar(long index) const
    {
        POINTL p = {0, 0};
        // Rich edit 2.0 and later take the output POINTL by pointer in wParam and the character
        // index in lParam.
        SendMessage(EM_POSFROMCHAR, (WPARAM)&p, index);
        return CPoint(p.x, p.y);
    }
    int CharFromPos(CPoint point) const
    {
        POINTL p = {point.x, point.y};
        // The point goes by pointer, as rich edit controls require for EM_CHARFROMPOS.
        return (int)SendMessage(EM_CHARFROMPOS, 0, (LPARAM)&p);
    }
    long FindText(DWORD flags, FINDTEXTEXW* find) const { return (long)SendMessage(EM_FINDTEXTEXW, flags, (LPARAM)find); }
    // A NULL dc with lineWidth 0 wraps to the window; with 1, lines are not wrapped.
    BOOL SetTargetDevice(HDC dc, long lineWidth) { return (BOOL)SendMessage(EM_SETTARGETDEVICE, (WPARAM)dc, lineWidth); }
    void SetRect(LPCRECT rect) { SendMessage(EM_SETRECT, 0, (LPARAM)rect); }
    void GetRect(LPRECT rect) const { SendMessage(EM_GETRECT, 0, (LPARAM)rect); }
    // Each of these sends a plain message with no arguments.
    BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
};

#endif
