/*
 * Small helpers for the smiley control's access to its host rich edit: the
 * rich edit's OLE and Text Object Model interfaces, and, where the Text Object
 * Model lacks a call (Wine's rich edit answers E_NOTIMPL for RangeFromPoint,
 * GetPoint and GetEmbeddedObject), the same answers from character positions
 * and the objects' REOBJECT.cp. UI thread only.
 */
#ifndef VT_SMILEY_RICHEDIT_ACCESS_H
#define VT_SMILEY_RICHEDIT_ACCESS_H

#include <windows.h>
#include <richedit.h>
#include <richole.h>
#include <tom.h>

// IID of ITextDocument, {8CC497C0-A1DF-11CE-8098-00AA0047BE5D}.
extern const IID SMILEY_IID_ITEXTDOCUMENT;

// True when window is a live window of the calling thread (the only windows a
// smiley may subclass, draw into or send pointers to).
bool RichEditIsOwnWindow(HWND window);

// The host's IRichEditOle (caller releases), or NULL when it is not a rich edit
// of this thread.
IRichEditOle* RichEditGetOle(HWND host);

// The rich edit's ITextDocument (caller releases), or NULL.
ITextDocument* RichEditGetTextDocument(IRichEditOle* ole);

// The embedded object at character position cp (caller releases), or NULL.
IUnknown* RichEditObjectAt(IRichEditOle* ole, LONG cp);

// Screen point of character position cp from EM_POSFROMCHAR: its left edge and
// its top, or its top plus height when bottom is asked for. False when the
// position is outside the client area.
bool RichEditCharPoint(HWND host, LONG cp, bool bottom, int height, POINT* screen);

#endif
