/*
 * rich_edit_stream.h - bytes handed to a rich edit's EM_STREAMIN: a buffer
 * and a read position that the stream callback advances. The owner keeps
 * the buffer and serialises its use. Any thread (the stream itself runs on
 * the window's thread).
 */
#ifndef VANTRI_UIKIT_RICH_EDIT_STREAM_H
#define VANTRI_UIKIT_RICH_EDIT_STREAM_H

#include <windows.h>
#include <richedit.h>

struct RichEditStreamSource {
    char* bytes;  // the text the next stream-in reads (owner's buffer)
    int length;   // its length in bytes
    int position; // bytes already handed out
};

// EDITSTREAM callback; cookie is a RichEditStreamSource*. Copies at most
// wanted bytes from the read position, advances it and reports the count
// (0 at the end); answers 0.
DWORD CALLBACK RichEditStreamSourceRead(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got);

#endif
