/*
 * history_viewer.h - how other windows open the chat-history viewer: the
 * main window's history button and contact commands, and the chat window's
 * message manager command. There is one viewer for the whole run
 * (CMessageManager, message_manager.h). UI thread only.
 */
#ifndef VANTRI_CONVERSATION_HISTORY_VIEWER_H
#define VANTRI_CONVERSATION_HISTORY_VIEWER_H

#include <windows.h>

// Opens the viewer: creates it on the desktop when none exists, shows it and
// brings it to the front. jid (a bare jid, GBK; may be NULL) is then loaded:
// always when loadOnlyWhenCreated is FALSE (contact commands), only when
// this call created the viewer when it is TRUE (the chat window, whose later
// uses show the viewer unchanged). TRUE when a viewer is shown; FALSE when it
// could not be created (nothing is left behind).
BOOL ShowMessageManager(const char* jid, BOOL loadOnlyWhenCreated);

// Closes the viewer when one exists (as its close button does).
void CloseMessageManager(void);

#endif
