/*
 * skin_app_state.cpp - the application-wide values the skins share.
 */
#include "uikit/skin_app_state.h"

#include "classlib/app.h"

// The window ReturnAppMainWindow gives the role back to; NULL until SetSkinMainDialog.
static CWnd* g_skinMainDialog = NULL;
static COLORREF g_sampledBkColour = CLR_INVALID;
static BOOL g_sidePanelSwitch = FALSE;
static OwnAvatarPathSource g_ownAvatarPathSource = NULL;

// A function-local static, so the string is built on first use rather than during static
// initialisation.
static CString& OwnAvatarFile()
{
    static CString file;
    return file;
}

CWnd* GetSkinMainDialog()
{
    return g_skinMainDialog;
}

void SetSkinMainDialog(CWnd* dialog)
{
    g_skinMainDialog = dialog;
}

void SetAppMainWindow(CWnd* wnd)
{
    CWinApp* app = AfxGetApp();
    if (app != NULL && wnd != NULL)
        app->m_pMainWnd = wnd;
}

// Matching by handle lets a different wrapper of the same window count; the role then goes to
// g_skinMainDialog, which may be NULL.
void ReturnAppMainWindow(HWND hWnd)
{
    CWinApp* app = AfxGetApp();
    if (app == NULL || app->m_pMainWnd == NULL || hWnd == NULL)
        return;
    if (app->m_pMainWnd->m_hWnd == hWnd)
        app->m_pMainWnd = g_skinMainDialog;
}

COLORREF GetSampledBkColour()
{
    return g_sampledBkColour;
}

void SetSampledBkColour(COLORREF colour)
{
    g_sampledBkColour = colour;
}

void SetOwnAvatarPathSource(OwnAvatarPathSource source)
{
    g_ownAvatarPathSource = source;
}

CString AskOwnAvatarPath()
{
    // The source is called on every ask, so a changed photo is picked up without setting it again.
    return g_ownAvatarPathSource != NULL ? g_ownAvatarPathSource() : CString();
}

const CString& GetOwnAvatarFile()
{
    return OwnAvatarFile();
}

void SetOwnAvatarFile(const CString& path)
{
    OwnAvatarFile() = path;
}

BOOL GetSkinSidePanelSwitch()
{
    return g_sidePanelSwitch;
}

void SetSkinSidePanelSwitch(BOOL on)
{
    g_sidePanelSwitch = on;
}
