/*
 * skin_app_state.h - what the skin shares with the application object: the
 * main dialog (the window that takes the application's main role back when
 * a skinned dialog lets go of it), the background colour sampled from the
 * skin, the own avatar's file and the chat window's side-panel switch.
 * The application object sets them at start-up; skins read and write them.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_APP_STATE_H
#define VANTRI_UIKIT_SKIN_APP_STATE_H

#include "classlib/text.h"
#include "classlib/wnd.h"

// The application's main dialog, or NULL before it exists.
CWnd* GetSkinMainDialog();
void SetSkinMainDialog(CWnd* dialog);

// Gives the application's main-window role (m_pMainWnd) to wnd, which must
// be a permanent window object; nothing for NULL or without an application object.
void SetAppMainWindow(CWnd* wnd);
// Gives the role back to the main dialog when hWnd holds it (by handle, so
// that a temporary window object also counts). Nothing otherwise.
void ReturnAppMainWindow(HWND hWnd);

// The skin background sampled at (5, 5) by the last UpdateBkColor
// (CLR_INVALID until one ran).
COLORREF GetSampledBkColour();
void SetSampledBkColour(COLORREF colour);

// Where the user's own avatar picture is, asked each time a skin shows the
// own avatar: a full path, empty when the user has no photo. The shell sets
// the source at start-up; without one the own avatar is the default picture.
typedef CString (*OwnAvatarPathSource)(void);
void SetOwnAvatarPathSource(OwnAvatarPathSource source);
// The source's answer (empty without a source).
CString AskOwnAvatarPath();

// The picture file of the user's own avatar as last chosen by a skin.
const CString& GetOwnAvatarFile();
void SetOwnAvatarFile(const CString& path);

// The chat window's side-panel switch, read by image buttons with the
// toggle look.
BOOL GetSkinSidePanelSwitch();
void SetSkinSidePanelSwitch(BOOL on);

#endif
