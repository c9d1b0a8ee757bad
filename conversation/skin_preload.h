// The chat window's skin pictures decoded ahead: the first chat window of a
// run would otherwise decode its toolbar, button and tab pictures itself
// (the next ones copy them from the skin picture cache), which made it
// slower to open than the next. Started once at start-up, while the person
// types the password; the decoding runs on a thread of its own and touches
// no window.
#ifndef VANTRI_CONVERSATION_SKIN_PRELOAD_H
#define VANTRI_CONVERSATION_SKIN_PRELOAD_H

#include <windows.h>

// Starts a thread that decodes every PNG picture of the skin folder
// "ChatDlgSkin" into the skin picture cache (uikit/skin_picture_cache.h) and
// ends. Returns the thread's handle, which the caller closes (a test waits
// on it), or NULL when the skin path cannot be made or the thread cannot be
// started (the windows then decode the pictures themselves).
HANDLE ChatSkinPreloadStart(void);

#endif
