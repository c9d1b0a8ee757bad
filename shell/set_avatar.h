// The avatar dialog ("头像设置"): a preview of the user's own picture on the
// left, "更换头像" to pick a picture file (JPG, PNG or GIF of at most 20,480
// bytes), and on the right the page CSSetAvatar with the skin's 30 built-in
// pictures as hover cells. OK copies the chosen picture into the user's
// folder, rewrites avatar.xml and publishes it as the vCard photo; cancel
// leaves files and server as they were. Run modally by the main window.
// The choice travels through two texts the application shares: the own
// avatar's file (GetOwnAvatarFile) and the picked picture
// (GetCellSelectedPicture, also written by a click on a cell). UI thread only.
#ifndef VANTRI_SHELL_SET_AVATAR_H
#define VANTRI_SHELL_SET_AVATAR_H

#include <windows.h>

#include "classlib/classlib.h"
#include "classlib/collections.h"
#include "res/resource.h"
#include "uikit/cs_static.h"
#include "uikit/skin_dlg.h"

#define SETAVATAR_WIDTH 593
#define SETAVATAR_HEIGHT 446
#define SSETAVATAR_WIDTH 432
#define SSETAVATAR_HEIGHT 500
// Largest picture file the dialog takes, in bytes.
#define SETAVATAR_MAX_FILE_BYTES 20480
#define SETAVATAR_TIMER 2
#define SETAVATAR_TIMER_MS 100
#define SETAVATAR_CELL_COUNT 30
// Element ids.
#define IDC_SETAVATAR_CHANGE_FILE 29000
#define IDC_SETAVATAR_CONFIRM 32918

// What TakePickedFile made of a file.
enum SetAvatarPick { SETAVATAR_TAKEN = 0, SETAVATAR_TOO_BIG = 1, SETAVATAR_NOT_A_PICTURE = 2 };

class CSetAvatar;

// Shows the dialog's message boxes (::MessageBoxW; tests record instead).
extern int (WINAPI *g_setAvatarMessageBox)(HWND owner, LPCWSTR text, LPCWSTR title, UINT type);

class CSSetAvatar : public CDialog {
public:
    enum { IDD = IDD_SSETAVATAR };
    explicit CSSetAvatar(CSetAvatar* owner);
    ~CSSetAvatar() override;

    CCSTATIC m_cells[SETAVATAR_CELL_COUNT];
    HBITMAP m_background = NULL; // "FaceSheet\White.bmp", NULL when missing
    int m_backgroundWidth = 0, m_backgroundHeight = 0;
    CString m_pathText;          // handed to every cell at each paint

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    CSetAvatar* m_owner;
};

class CSetAvatar : public CDialog {
public:
    enum { IDD = IDD_SETAVATAR };
    explicit CSetAvatar(CWnd* parent = NULL);
    ~CSetAvatar() override;

    // Checks a file the user picked: above SETAVATAR_MAX_FILE_BYTES shows
    // "所选图片大小不能超过20K!", one that does not load as a picture shows
    // "所选文件不是有效的图片!"; either way nothing is taken. Otherwise it
    // becomes the picked picture and the changed flag is set.
    SetAvatarPick TakePickedFile(const CString& path);

    CSkinDlg m_skin;
    CSSetAvatar* m_page = NULL;
    CStatic m_preview;
    CString m_shownPath;
    BOOL m_changed = FALSE;
    CMapStringToString m_tips;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC* dc);
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    LRESULT OnChangeFile(WPARAM, LPARAM);
    LRESULT OnConfirm(WPARAM, LPARAM);
    LRESULT OnCloseElement(WPARAM, LPARAM);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

// Publishes the picture file path as the user's avatar: copies it into the
// user's folder (avatar.gif/.jpeg/.png by its ending), rewrites avatar.xml
// and queues the vCard photo. Returns 0, 1 for a file that is no GIF, JPEG
// or PNG by its ending (nothing copied; what is already stored is
// published again) or when nobody is logged in, or a negative code (recorded) when the copy or the
// description could not be written.
int PublishOwnAvatar(const CString& path);

#endif
