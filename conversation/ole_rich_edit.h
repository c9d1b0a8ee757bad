/*
 * ole_rich_edit.h - COleRichEditCtrl: the rich edit of every conversation
 * view, input box and history page.
 *
 * On top of the rich edit it adds: appending RTF or plain text at the end,
 * streaming the content out as RTF, replacing a range by text, links with a
 * type and a payload that are reported to an owner window when clicked,
 * static BMP pictures, character-format setters for the selection, and the
 * replacement of typed or received face codes (";wx") by animated smileys of
 * Blinkface.dll. Its OLE callback gives embedded objects their storage and
 * refuses two kinds of pasted data.
 *
 * Threads: the window belongs to the UI thread. AppendRtf, AppendLink and
 * RemoveLink may also be called from worker threads: they reach the window
 * with SendMessage. One mutex guards the stream buffers and the link table;
 * a caller on the window's own thread keeps running sent messages while it
 * waits for it, so a worker holding it and sending to the window cannot
 * stop both. COM with OLE must be initialised on the UI thread before the
 * first of these windows is created.
 */
#ifndef VANTRI_CONVERSATION_OLE_RICH_EDIT_H
#define VANTRI_CONVERSATION_OLE_RICH_EDIT_H

#include <atomic>
#include <vector>

#include "classlib/classlib.h"
#include "classlib/rich_edit.h"
#include "conversation/conversation_messages.h"
#include "conversation/token_parse.h"
#include "foundation/hash_table.h"
#include "foundation/list.h"
#include "uikit/rich_edit_stream.h"

struct IBlinkfaceCtrl;

// The messages a clicked link posts to the owner: WM_LINK_* (conversation_messages.h).

// One registered link, owned by the rich edit.
struct LinkRecord {
    char* key;     // "%d-%d" of start and end
    int type;      // 0..3: which message a click posts
    char* payload; // the caller's text (the file path of a transfer link)
    int reserved;  // 0
    int start;     // character positions of the link text, end exclusive
    int end;
};

// Smileys one change of the text may insert; a text with more codes keeps
// the rest as text (each smiley is a control of its own with its timers).
#define FACE_OBJECTS_PER_CHANGE 100
// Each insertion lays the text around it out again, so a long text gets
// fewer: at most this many characters looked at, divided by the length.
#define FACE_TEXT_BUDGET 1000000

// Smileys one change may insert into a stretch of length characters:
// FACE_OBJECTS_PER_CHANGE, fewer from 10,000 characters on, at least 1.
int FaceObjectsAllowed(long length);

class COleRichEditCtrl : public CRichEditCtrl {
public:
    COleRichEditCtrl();
    ~COleRichEditCtrl() override;

    // Appends bytes at the end: RTF, or plain text (ANSI code page) when
    // plainText is set (the RTF's bitmaps go in the form this rich edit
    // reads, see rtf_picture.h); scrolls to the bottom and marks the history as
    // appended (see history_flag.h). Returns length; 0 and no change for NULL
    // bytes or length 0. A failed lock wait (ERR_TIMEOUT) skips the work but
    // still answers length. The scroll is posted (WM_VSCROLL SB_BOTTOM);
    // appends made before it came share it.
    int AppendRtf(const char* bytes, int length, BOOL plainText);

    // From now on an RTF append whose font table is fontTable (its first
    // group, byte for byte) goes in without it, with font's face, character
    // set and pitch set at the insertion point instead where it has another:
    // Wine's rich edit makes the font a stream-in's table gives a character
    // format of its own, never shared with an earlier stream-in's, and looks
    // each new format up among all it keeps, so each append would cost more
    // than the one before. font: what the table gives, as this rich edit
    // reads it. NULL fontTable: every table goes in again.
    void SetLineFont(const char* fontTable, const CHARFORMAT2W& font);
    const CHARFORMAT2W& LineFont() const { return m_lineFont; }
    // From now on an RTF append whose font table leaves the same text and
    // look without it (RtfLoneFontTable: one font, read in the document's
    // code page) goes in without it once an earlier append brought that
    // table byte for byte, with the font it gave then (read back from the
    // view after that append) set at the insertion point first, as for
    // SetLineFont's table: a peer's message body carries the table of the
    // rich edit it was written in. The first TABLE_FONTS tables are kept;
    // others go in with their table.
    void LearnTableFonts() { m_learnTableFonts = TRUE; }
    // The face, character set and pitch of the character at at, as this
    // rich edit reads them (the face name as it decodes it on this system),
    // in *font; false when there is no character there or no face.
    bool FontAt(long at, CHARFORMAT2W* font);

    // Streams RTF bytes in place of the characters [start, end) ((0, -1):
    // the whole text; (-1, -1): at the end) as AppendRtf streams, but
    // neither scrolls nor marks the history: for a view that is filled in
    // one go while it does not draw. Returns length; 0 and no change for NULL
    // bytes or length 0; a failed lock wait skips the work but still
    // answers length.
    int ReplaceRangeRtf(const char* bytes, int length, long start, long end);

    // Redraw off while several appends go in (one message's header and
    // body), so that the view neither paints nor scrolls on the screen for
    // each of them, and it tells its owner only of changes (EN_CHANGE, for
    // the face codes) meanwhile. Calls nest; the last ThawRedraw turns
    // drawing and the other notifications on again and invalidates what
    // changed: from the first character added while frozen down to the
    // bottom, or the whole view when it scrolled meanwhile, and what waited
    // to be painted before the first of them. A change that is no append
    // (a picture put into the text) names from, the first character it
    // changes. UI thread only.
    void FreezeRedraw(long from = -1);
    void ThawRedraw();

    // The whole content as RTF: *out a new heap buffer of *outLength bytes
    // (no terminating zero) that the caller frees with free(), or NULL when
    // empty. Returns 0. Out of memory: ERR_MEMORY recorded, *out NULL,
    // *outLength 0. A failed lock wait leaves *out and *outLength untouched.
    int GetRtf(char** out, int* outLength);

    // Replaces [start, end) by the plain text bytes (ANSI). Returns length; 0
    // for NULL bytes or length 0.
    int ReplaceRange(int length, const char* bytes, int start, int end);

    // Appends text (ANSI) as a link and registers it under "%d-%d" of its
    // positions with a copy of payload (may be NULL) and type. Returns 0.
    int AppendLink(const char* text, const char* payload, int type);

    // Blanks the link's text with as many spaces (positions after it stay
    // valid) and forgets it. Unknown key: nothing. Returns 0.
    int RemoveLink(const char* key);

    // The registered link of key, or NULL; the record stays the rich edit's.
    const LinkRecord* FindLink(const char* key);

    // Picture files held: the present text's and those of emptied texts
    // not yet let go.
    int PictureFilesHeld() const { return (int)(m_pictureRoots.size() + m_leftRoots.size()); }

    // Inserts the BMP file as a static picture at the selection / at pos
    // (nothing for a negative pos; the caret then goes to the end). Returns
    // S_OK or the failing step's code (logged; nothing inserted).
    HRESULT InsertPicture(LPCWSTR bmpPath);
    HRESULT InsertPictureAt(int pos, LPCWSTR bmpPath);

    // Character format of the selection, from the flags and values below.
    void SetBold();
    void SetItalic();
    void SetUnderline();
    void SetFontFace(LPCWSTR face);
    void SetFontColor(COLORREF color);
    void SetFontSize(int tenthsOfPoint);

    // Turns face codes around the caret into smiley objects (see the .cpp):
    // at most FaceObjectsAllowed of the text looked at in one change; the
    // codes past them stay text for good.
    void ReplaceFaceCodes();
    // TRUE when a change since the last call had more face codes than it
    // turned into smileys; clears the flag.
    BOOL TakeFacesCapped();
    // Turns the face codes of the characters [start, end) into smiley
    // objects, at most FaceObjectsAllowed of them; the selection is left on
    // the last smiley put in.
    void ReplaceFaceCodesIn(long start, long end);

    void SetOwner(CWnd* owner) { m_owner = owner; }
    CWnd* GetOwnerWindow() const { return m_owner; }
    // TRUE once the smiley control was created (face codes become smileys).
    BOOL HasSmileyControl() const { return m_insertCtrl != NULL; }
    BOOL OleCallbackAccepted() const { return m_callbackAccepted; }

    BYTE m_bold = 0, m_italic = 0, m_underline = 0; // read by the setters
    CString m_faceName;                             // "宋体"
    COLORREF m_textColor = 0;
    int m_fontSize = 90; // tenths of a point

    class IExRichEditOleCallback;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnLink(NMHDR* header, LRESULT* result);
    void OnChange();
    void PreSubclassWindow() override;
    DECLARE_MESSAGE_MAP()

private:
    friend DWORD CALLBACK StreamOutCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done);

    BOOL LockStream();
    void UnlockStream();
    // Replaces the stream-in buffer by a copy of bytes (the old one freed
    // through the deferred queue). FALSE when memory ran out.
    BOOL FillStreamIn(const char* bytes, int length);
    // FillStreamIn for RTF, its pictures in the form the rich edit reads.
    BOOL FillStreamInRtf(const char* bytes, int length);
    // Streams the buffer into the selection in format; plain text (SF_TEXT),
    // which is GBK, goes in as UTF-16.
    void StreamInSelection(int format);
    // ReplaceRange and ReplaceRangeRtf: bytes in format in place of [start, end).
    int StreamInRange(const char* bytes, int length, long start, long end, int format);
    // Sets or clears the link effect of the selection (at a caret: of the
    // text typed or streamed in next).
    void SetSelectionLink(BOOL link);
    // Clears the link effect of the insertion point at the end when the text
    // there is a link (a file link, a detected address); else nothing.
    void EndLinkBeforeAppend();
    // EndLinkBeforeAppend, and font's face, character set and pitch set at
    // the insertion point at the end unless it has that font.
    void TakeFontBeforeAppend(const CHARFORMAT2W& font);
    // bytes (RTF, length bytes) as they go in: without their font table
    // (new heap text of *outLength bytes, *font what to set before it) when
    // that is the line font's table or a learnt one (LearnTableFonts); else
    // NULL, with *newTable a heap copy of a table to learn from this append
    // (NULL: none).
    char* WithoutKnownFontTable(const char* bytes, int length, int* outLength, const CHARFORMAT2W** font,
                                char** newTable);
    // Keeps table (taken) with the font of the character at at, where an
    // append that streamed table in began; frees table when there is none.
    void LearnTableFont(char* table, long at);
    // Posts WM_VSCROLL SB_BOTTOM to the window unless one is still queued.
    void PostScrollToBottom();
    void ApplySelectionFormat(CHARFORMATW& format);
    void ForgetLinks();
    // A new storage for one static picture: a sub-storage of the view's
    // picture file (made with the first picture). *storage NULL on failure.
    HRESULT NewPictureStorage(IStorage** storage);
    // Lets the picture file go when the view holds no object any more (its
    // text was replaced as a whole): the pictures' storages leave with it.
    void ForgetPictureStorageWhenEmpty();
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetBackground(WPARAM wParam, LPARAM lParam);
    LRESULT OnDropEmptied(WPARAM wParam, LPARAM lParam);
    // The timer that lets emptied texts' picture files go a few at a time.
    LRESULT OnTimerMessage(WPARAM wParam, LPARAM lParam);
    // Releases left picture files until budgetMs have passed (one at least;
    // all of them for a negative budget).
    void ReleaseLeftRoots(double budgetMs);
    // Empties a long text at once (see ole_rich_edit_empty.cpp): TRUE when
    // a new window took this one's place, FALSE when the text was short or
    // the window could not be made anew (then nothing changed).
    BOOL EmptyAtOnce();

    char* m_outBuffer = NULL; // GetRtf's stream-out buffer
    int m_outLength = 0;
    BOOL m_outFailed = FALSE;
    CTokenParse m_tokens;
    IBlinkfaceCtrl* m_insertCtrl = NULL;
    RichEditStreamSource m_in = {NULL, 0, 0}; // the next stream-in's text
    IExRichEditOleCallback* m_callback = NULL;
    BOOL m_callbackAccepted = FALSE;
    // The static pictures' storages: compound files of at most
    // PICTURES_PER_FILE each, the last one filling (a new storage costs
    // more the fuller its file is).
    std::vector<IStorage*> m_pictureRoots;
    int m_pictureCount = 0; // names given in the last file
    void ReleasePictureRoots();
    HANDLE m_streamMutex = NULL;
    HashTable* m_links = NULL;
    ListNode* m_linkList = NULL; // first node; LinkRecords in insertion order
    CWnd* m_owner = NULL;
    CHARFORMATW m_selFormat; // the setters' record (Rich Edit 1.0 size)
    char* m_lineFontTable = NULL; // SetLineFont's table (NULL: none)
    CHARFORMAT2W m_lineFont;      // and its font
    struct TableFont {
        char* table;       // a font table's bytes
        CHARFORMAT2W font; // the font it gave, as the view read it back
    };
    static const int TABLE_FONTS = 8;
    TableFont m_tableFonts[TABLE_FONTS];
    int m_tableFontCount = 0;
    BOOL m_learnTableFonts = FALSE;
    long m_faceFloor = 0;    // codes before it were left as text by the cap
    long m_appendFrom = -1;  // where the append under way began (-1: none)
    bool m_placingPicture = false; // a picture goes in: it brings no codes
    int m_freezeDepth = 0;   // nested FreezeRedraw calls
    long m_frozenFrom = 0;   // the first character changed while frozen
    CPoint m_frozenScroll;    // scroll position then
    HRGN m_frozenWaiting = NULL; // what waited to be painted then (NULL: nothing)
    BOOL m_facesCapped = FALSE;
    // A WM_VSCROLL SB_BOTTOM waits in the queue, posted at that tick (appends
    // of worker threads read them; the window's thread clears the first).
    std::atomic<bool> m_scrollPosted{false};
    std::atomic<DWORD> m_scrollPostedAt{0};
    DWORD m_frozenMask = 0;      // the event mask before FreezeRedraw
    // EM_SETBKGNDCOLOR as last set (wParam, lParam), for a window made anew.
    BOOL m_backgroundSet = FALSE;
    WPARAM m_backgroundSystem = 0;
    LPARAM m_background = 0;
    std::vector<HWND> m_emptied; // windows that held an emptied text, to go
    // Picture files of emptied texts, released a few at a time by a timer:
    // each takes a few ms (it is closed and its file deleted), and a day's
    // view holds dozens.
    std::vector<IStorage*> m_leftRoots;
};

#endif
