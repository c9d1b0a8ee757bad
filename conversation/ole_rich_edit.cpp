/*
 * ole_rich_edit.cpp - COleRichEditCtrl: creation, the stream mutex, and the
 * streaming operations (append, read out, replace a range).
 */
#include "conversation/ole_rich_edit.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "conversation/face_files.h"
#include "conversation/history_flag.h"
#include "conversation/ole_callback.h"
#include "conversation/rtf_picture.h"
#include "docformat/rtf_transform.h"
#include "foundation/charset.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"
#include "smiley/blinkface.h"

BEGIN_MESSAGE_MAP(COleRichEditCtrl, CRichEditCtrl)
    ON_WM_CREATE()
    ON_WM_VSCROLL()
    ON_NOTIFY_REFLECT(EN_LINK, OnLink)
    ON_NOTIFY_REFLECT(EN_DROPFILES, OnLink)
    ON_EN_CHANGE_REFLECT(OnChange)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(EM_SETBKGNDCOLOR, OnSetBackground)
    ON_MESSAGE(WM_RICHEDIT_DROP_EMPTIED, OnDropEmptied)
    ON_MESSAGE(WM_TIMER, OnTimerMessage)
END_MESSAGE_MAP()

COleRichEditCtrl::COleRichEditCtrl() : m_faceName(L"宋体")
{
    memset(&m_selFormat, 0, sizeof(m_selFormat));
    m_selFormat.cbSize = sizeof(CHARFORMATW);
    memset(&m_lineFont, 0, sizeof(m_lineFont));
    m_lineFont.cbSize = sizeof(m_lineFont);
    m_streamMutex = SysCreateMutex(); // NULL: ERR_CREATE_MUTEX recorded, the operations run unlocked
    m_links = HashCreate(10);
}

COleRichEditCtrl::~COleRichEditCtrl()
{
    DestroyWindow();
    OnDropEmptied(0, 0);
    ReleaseLeftRoots(-1);
    if (m_insertCtrl != NULL)
        m_insertCtrl->Release();
    if (m_callback != NULL)
        m_callback->Release();
    ReleasePictureRoots();
    ForgetLinks();
    HashDestroy(m_links);
    if (m_frozenWaiting != NULL)
        ::DeleteObject(m_frozenWaiting);
    free(m_in.bytes);
    free(m_outBuffer);
    free(m_lineFontTable);
    for (int i = 0; i < m_tableFontCount; i++)
        free(m_tableFonts[i].table);
    if (m_streamMutex != NULL)
        ::CloseHandle(m_streamMutex);
}

void COleRichEditCtrl::ForgetLinks()
{
    for (ListNode* node = ListHead(m_linkList); node != NULL; node = node->next) {
        LinkRecord* link = (LinkRecord*)node->value;
        HashRemove(m_links, link->key, HASH_CLIENT_FLAGS);
        free(link->key);
        free(link->payload);
        free(link);
    }
    ListFree(m_linkList, NULL);
    m_linkList = NULL;
}

// Flat scroll bars off on both bars. Looked up at run time: not every
// import library of the common controls carries the function.
static void DisableFlatScrollBars(HWND window)
{
    typedef BOOL(WINAPI * EnableFlatScrollBar)(HWND, int, UINT);
    HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
    EnableFlatScrollBar enable =
        controls != NULL ? (EnableFlatScrollBar)(void*)::GetProcAddress(controls, "FlatSB_EnableScrollBar") : NULL;
    if (enable != NULL)
        enable(window, SB_BOTH, ESB_DISABLE_BOTH);
}

// Before the window is attached: the rich edit may not take the callback yet
// (it has not seen WM_CREATE); OnCreate tries again.
void COleRichEditCtrl::PreSubclassWindow()
{
    CRichEditCtrl::PreSubclassWindow();
    if (m_callback == NULL) {
        m_callback = new IExRichEditOleCallback();
        m_callback->AddRef();
    }
    m_callbackAccepted = SetOLECallback(m_callback);
}

int COleRichEditCtrl::OnCreate(LPCREATESTRUCT cs)
{
    LRESULT created = Default();
    (void)cs;
    if (created == -1)
        return -1;
    SetEventMask(ENM_CHANGE | ENM_SCROLL | ENM_SELCHANGE);
    m_tokens.Init();
    if (!m_callbackAccepted && m_callback != NULL)
        m_callbackAccepted = SetOLECallback(m_callback);
    DisableFlatScrollBars(m_hWnd);
    if (m_insertCtrl == NULL) {
        HRESULT hr = ::CoCreateInstance(CLSID_BlinkfaceCtrl, NULL, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                        IID_IBlinkfaceCtrl, (void**)&m_insertCtrl);
        if (FAILED(hr))
            m_insertCtrl = NULL; // no smileys: face codes stay text
        else
            PrefetchFacePictures(m_insertCtrl); // the first rich edit of the run starts the decoding
    }
    return 0;
}

BOOL COleRichEditCtrl::LockStream()
{
    if (m_streamMutex == NULL)
        return TRUE;
    // On the window's thread the wait keeps running messages that workers
    // send to this window while they hold the mutex.
    return SysWaitPumping(m_streamMutex, INFINITE) == 0;
}

void COleRichEditCtrl::UnlockStream()
{
    if (m_streamMutex != NULL)
        ::ReleaseMutex(m_streamMutex);
}

BOOL COleRichEditCtrl::FillStreamIn(const char* bytes, int length)
{
    // Only the stream that copied it reads a text, and that stream has
    // ended (a stream-in started meanwhile, from a change it announced,
    // comes after its last read): the text goes now, not minutes later,
    // so that a cleared view does not keep every message's text meanwhile.
    free(m_in.bytes);
    m_in = RichEditStreamSource{(char*)calloc((size_t)length + 1, 1), 0, 0};
    if (m_in.bytes == NULL) {
        SetError(ERR_MEMORY, NULL);
        return FALSE;
    }
    memcpy(m_in.bytes, bytes, (size_t)length);
    m_in.length = length;
    return TRUE;
}

BOOL COleRichEditCtrl::FillStreamInRtf(const char* bytes, int length)
{
    // Pictures in the form this process's rich edit reads (rtf_picture.h).
    int localLength = 0;
    char* local = RtfPicturesInForm(bytes, length, RtfPictureLocalForm(), &localLength);
    BOOL filled = local != NULL ? FillStreamIn(local, localLength) : FillStreamIn(bytes, length);
    free(local);
    return filled;
}

void COleRichEditCtrl::StreamInSelection(int format)
{
    if ((format & SF_TEXT) != 0 && m_in.bytes != NULL) {
        // Plain text is GBK; a narrow text stream would be read in the
        // system's code page, so it goes in as UTF-16.
        wchar_t* wide = GbkToWide(m_in.bytes + m_in.position, m_in.length - m_in.position);
        if (wide == NULL)
            return;
        free(m_in.bytes); // its wide copy is what the stream reads
        m_in = RichEditStreamSource{(char*)wide, (int)(wcslen(wide) * sizeof(wchar_t)), 0};
        format |= SF_UNICODE;
    }
    EDITSTREAM stream = {(DWORD_PTR)&m_in, 0, RichEditStreamSourceRead};
    StreamIn(SFF_SELECTION | format, stream);
}

int COleRichEditCtrl::AppendRtf(const char* bytes, int length, BOOL plainText)
{
    if (bytes == NULL || length <= 0)
        return 0;
    if (!LockStream())
        return length;
    int lineLength = 0;
    const CHARFORMAT2W* font = NULL;
    char* newTable = NULL;
    char* line = !plainText ? WithoutKnownFontTable(bytes, length, &lineLength, &font, &newTable) : NULL;
    if (line != NULL ? FillStreamInRtf(line, lineLength)
                     : plainText ? FillStreamIn(bytes, length) : FillStreamInRtf(bytes, length)) {
        SetSel(-1, -1);
        long from = 0, to = 0;
        GetSel(from, to);
        if (line != NULL)
            TakeFontBeforeAppend(*font);
        else
            EndLinkBeforeAppend(); // text after a link is no link
        m_appendFrom = from;
        StreamInSelection(plainText ? SF_TEXT : SF_RTF);
        m_appendFrom = -1;
        if (newTable != NULL)
            LearnTableFont(newTable, from);
        newTable = NULL;
        PostScrollToBottom();
        MarkHistoryAppended();
    }
    free(newTable);
    free(line);
    UnlockStream();
    return length;
}

// A posted scroll not seen within this many ms is taken for lost (a loop
// that dropped it): the next append posts again.
static const DWORD RICH_EDIT_SCROLL_POST_PATIENCE_MS = 1000;

void COleRichEditCtrl::PostScrollToBottom()
{
    DWORD now = GetTickCount();
    if (m_scrollPosted && now - m_scrollPostedAt < RICH_EDIT_SCROLL_POST_PATIENCE_MS)
        return; // the one in the queue brings this text into view too
    m_scrollPostedAt = now;
    m_scrollPosted = PostMessage(WM_VSCROLL, SB_BOTTOM, 0) != FALSE;
}

// To the bottom unseen, then painted once: under Wine a live scroll of the
// rich edit moves the pixels and then repaints the whole view all the same,
// and the move costs as much again as the paint. Turning drawing off drops
// what was waiting to be painted, so that is given back when the view did
// not move.
void COleRichEditCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)pos;
    (void)bar;
    if (code != SB_BOTTOM) {
        Default();
        return;
    }
    m_scrollPosted = false;
    // A text that fits (no page set) or a view at its end has nothing to
    // scroll: the rich edit's own handling costs nothing then.
    SCROLLINFO range = {sizeof(range), SIF_ALL};
    BOOL nothingBelow = ::GetScrollInfo(m_hWnd, SB_VERT, &range) &&
                        (range.nPage == 0 || range.nPos + (int)range.nPage > range.nMax);
    if (nothingBelow || m_freezeDepth > 0 || !IsWindowVisible()) {
        Default();
        return;
    }
    HRGN waiting = ::CreateRectRgn(0, 0, 0, 0);
    if (waiting == NULL) {
        Default();
        return;
    }
    int waitingKind = ::GetUpdateRgn(m_hWnd, waiting, FALSE);
    CPoint before(0, 0), after(0, 0);
    SendMessage(EM_GETSCROLLPOS, 0, (LPARAM)&before);
    SetRedraw(FALSE);
    Default();
    SetRedraw(TRUE);
    SendMessage(EM_GETSCROLLPOS, 0, (LPARAM)&after);
    if (after != before)
        Invalidate(FALSE);
    else if (waitingKind != NULLREGION && waitingKind != ERROR)
        ::InvalidateRgn(m_hWnd, waiting, FALSE);
    ::DeleteObject(waiting);
}

void COleRichEditCtrl::FreezeRedraw(long from)
{
    if (m_hWnd == NULL || m_freezeDepth++ > 0)
        return;
    m_frozenFrom = from >= 0 ? from : GetTextLengthEx(GTL_NUMCHARS);
    m_frozenScroll = CPoint(0, 0);
    SendMessage(EM_GETSCROLLPOS, 0, (LPARAM)&m_frozenScroll);
    // Turning drawing off drops what waited to be painted (the lines of an
    // append just before, not painted yet in a burst): kept for the thaw.
    m_frozenWaiting = ::CreateRectRgn(0, 0, 0, 0);
    int waiting = m_frozenWaiting != NULL ? ::GetUpdateRgn(m_hWnd, m_frozenWaiting, FALSE) : ERROR;
    if (waiting == ERROR || waiting == NULLREGION) {
        if (m_frozenWaiting != NULL)
            ::DeleteObject(m_frozenWaiting);
        m_frozenWaiting = NULL;
    }
    SetRedraw(FALSE);
    // Selection and scroll notices of every append would only go unread to
    // the owner; the changes stay announced (smileys come from them).
    m_frozenMask = GetEventMask();
    if ((m_frozenMask & ~ENM_CHANGE) != 0)
        SetEventMask(m_frozenMask & ENM_CHANGE);
}

// Line numbers are not asked for: the rich edit counts them from the top of
// the text, which grows with the conversation; the scroll position and the
// place of one character are kept at hand.
void COleRichEditCtrl::ThawRedraw()
{
    if (m_hWnd == NULL || m_freezeDepth <= 0 || --m_freezeDepth > 0)
        return;
    if ((m_frozenMask & ~ENM_CHANGE) != 0)
        SetEventMask(m_frozenMask);
    SetRedraw(TRUE);
    CRect changed;
    GetClientRect(&changed);
    CPoint scroll(0, 0);
    SendMessage(EM_GETSCROLLPOS, 0, (LPARAM)&scroll);
    if (scroll == m_frozenScroll) {
        // Only the lines from the first added character down are new; the
        // character's top is its line's top.
        POINTL at = {0, 0};
        SendMessage(EM_POSFROMCHAR, (WPARAM)&at, m_frozenFrom);
        if (at.y > changed.top && at.y < changed.bottom)
            changed.top = at.y;
        else if (at.y >= changed.bottom)
            changed.top = changed.bottom; // below the view: the scroll shows it
    }
    if (!changed.IsRectEmpty())
        InvalidateRect(&changed, FALSE);
    if (m_frozenWaiting != NULL) {
        ::InvalidateRgn(m_hWnd, m_frozenWaiting, FALSE);
        ::DeleteObject(m_frozenWaiting);
        m_frozenWaiting = NULL;
    }
}

// Text set as a whole (emptied, say): the pictures' file goes with the
// last object. A long text is emptied at once instead (EmptyAtOnce).
LRESULT COleRichEditCtrl::OnSetText(WPARAM, LPARAM lParam)
{
    const wchar_t* text = (const wchar_t*)lParam;
    BOOL emptied = text == NULL || text[0] == 0;
    if (emptied && EmptyAtOnce())
        return TRUE;
    LRESULT result = Default();
    if (emptied && LockStream()) {
        ForgetLinks(); // their text went
        UnlockStream();
    }
    ForgetPictureStorageWhenEmpty();
    return result;
}

int COleRichEditCtrl::ReplaceRangeRtf(const char* bytes, int length, long start, long end)
{
    return StreamInRange(bytes, length, start, end, SF_RTF);
}

int COleRichEditCtrl::StreamInRange(const char* bytes, int length, long start, long end, int format)
{
    if (bytes == NULL || length <= 0)
        return 0;
    if (!LockStream())
        return length;
    if (format == SF_RTF ? FillStreamInRtf(bytes, length) : FillStreamIn(bytes, length)) {
        SetSel(start, end);
        StreamInSelection(format);
    }
    UnlockStream();
    if (start == 0 && end == -1)
        ForgetPictureStorageWhenEmpty();
    return length;
}

DWORD CALLBACK StreamOutCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done)
{
    COleRichEditCtrl* self = (COleRichEditCtrl*)cookie;
    *done = 0;
    if (count <= 0)
        return 0;
    char* grown = (char*)realloc(self->m_outBuffer, (size_t)self->m_outLength + (size_t)count);
    if (grown == NULL) {
        SetError(ERR_MEMORY, NULL);
        self->m_outFailed = TRUE;
        return 1; // stops the stream
    }
    memcpy(grown + self->m_outLength, buffer, (size_t)count);
    self->m_outBuffer = grown;
    self->m_outLength += count;
    *done = count;
    return 0;
}

int COleRichEditCtrl::GetRtf(char** out, int* outLength)
{
    if (!LockStream())
        return 0;
    free(m_outBuffer); // the caller got a copy of it
    m_outBuffer = NULL;
    m_outLength = 0;
    m_outFailed = FALSE;
    EDITSTREAM stream = {(DWORD_PTR)this, 0, StreamOutCallback};
    StreamOut(SF_RTF, stream);
    // The rich edit may end its RTF with a NUL byte; the text ends at "}".
    while (m_outLength > 0 && m_outBuffer[m_outLength - 1] == 0)
        m_outLength--;
    if (m_outFailed)
        m_outLength = 0;
    *out = NULL;
    *outLength = m_outLength;
    if (m_outLength > 0) {
        *out = (char*)malloc((size_t)m_outLength);
        if (*out == NULL) {
            SetError(ERR_MEMORY, NULL);
            *outLength = 0;
        } else {
            memcpy(*out, m_outBuffer, (size_t)m_outLength);
        }
    }
    UnlockStream();
    return 0;
}

int COleRichEditCtrl::ReplaceRange(int length, const char* bytes, int start, int end)
{
    return StreamInRange(bytes, length, start, end, SF_TEXT);
}
