// The profile card: one user's picture and, on a page beside it, name,
// telephone, mobile, department and mail address, read-only. CFaceSheet is
// the outer skinned window ("我的资料" or "<name>的资料") with the picture;
// CSFaceSheet the inner page, which fills its fields from the contact store
// at once and again when the answer to its vCard request has been stored
// (or the server answered that it holds none); the card then shows the
// picture stored by then, so a photo that came with the answer shows at once.
// Any number of cards may be open; each deletes itself when closed.
// UI thread only; the vCard callback runs on the engine's receive thread and
// only posts to the page.
#ifndef VANTRI_SHELL_FACE_SHEET_H
#define VANTRI_SHELL_FACE_SHEET_H

#include <windows.h>

#include "classlib/classlib.h"
#include "classlib/collections.h"
#include "res/resource.h"
#include "shell/shell_messages.h"
#include "uikit/skin_dlg.h"

// Card and page sizes, the page's place in the card, the picture's place.
#define FACESHEET_WIDTH 600
#define FACESHEET_HEIGHT 446
#define SFACESHEET_WIDTH 432
#define SFACESHEET_HEIGHT 371

class CSFaceSheet : public CDialog {
public:
    enum { IDD = IDD_SFACESHEET };
    // jid: whose card (not copied; the card keeps it alive).
    explicit CSFaceSheet(const char* jid);

    // Fills the five fields from the contact store (empty when the jid is
    // unknown or a text is missing) and lets the department and mail fields
    // grow 12 pixels for each full 29 bytes of their text.
    void FillFields();
    // The vCard request's callback (receive thread), for a stored answer and
    // for an error answer alike: posts WM_FACESHEET_VCARD_LOADED to the page
    // window carried as userData; nothing reaches a page that no longer
    // exists. Returns 0.
    static int OnVCardLoaded(void* userData, void* argument);

    CSkinDlg m_skin;

protected:
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    LRESULT OnVCardLoadedMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    const char* m_jid;
    CFont m_labelFont;
};

class CFaceSheet : public CDialog {
public:
    enum { IDD = IDD_FACESHEET };
    // jid: whose card (not copied; the opener keeps it alive while the card
    // is open).
    explicit CFaceSheet(const char* jid);
    ~CFaceSheet() override;

    // Creates the card modeless with the desktop as parent and shows it.
    // FALSE when the window could not be made (the object is then the
    // caller's to delete).
    BOOL CreateAndShow();

    CSkinDlg m_skin;
    CSFaceSheet* m_page = NULL;
    CStatic m_picture;
    CString m_title;
    CMapStringToString m_tips;
    // The picture kind chosen at initialisation (1: a contact's, 0: own).
    int m_pictureKind = 0;
    // The picture file placed, empty for the skin's default picture.
    CString m_picturePath;

    // The page's vCard answer was stored: shows the picture stored now (read
    // again: a new photo replaces the file); without one, or one that does
    // not load, the shown picture stays. Sent by the page.
    LRESULT OnVCardStored(WPARAM, LPARAM);

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    LRESULT OnCloseDialog(WPARAM, LPARAM);
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // The file of the picture stored for the card's kind and jid ("" for none).
    CString StoredPicturePath() const;
    const char* m_jid;
};

// Opens a new profile card for jid (which must stay alive while it is open:
// pass text owned by the contact store or the account). FALSE when the card
// could not be made.
BOOL ShowProfileCard(const char* jid);

#endif
