// CBulletinView: one bulletin, "公告": its subject, publish time and
// publisher in read-only fields above its HTML body. The body is written into
// the skin's blank page once that page has loaded; the view never navigates
// to a server address. Any number may be open; each shows the snapshot it was
// given and deletes itself when closed. UI thread only.
#ifndef VANTRI_SHELL_BULLETIN_VIEW_H
#define VANTRI_SHELL_BULLETIN_VIEW_H

#include "classlib/classlib.h"
#include "engine/message_db.h"
#include "res/resource.h"
#include "uikit/html_tab.h"
#include "uikit/skin_dlg.h"

// The body's placeholder.
#define IDC_BULLETIN_BODY 29007

// Where the fields go for a subject of subjectBytes (ANSI bytes) in a client
// area clientWidth wide: lines = bytes / ((width - 103) / 6 + 1), shift =
// 15 * lines; the subject field grows by 12 pixels a line.
struct BulletinViewLayout {
    int lines;
    int shift;
    int subjectTop, subjectBottom;      // the subject edit
    int timeTop, timeBottom;            // the publish-time edit
    int publisherTop, publisherBottom;  // the publisher edit
    int bodyTop;                        // the body view
};
BulletinViewLayout BulletinViewLayoutFor(int clientWidth, int subjectBytes);

class CBulletinView : public CDialog {
public:
    enum { IDD = IDD_BULLETIN_VIEW };
    // owner: the list or the main dialog that opened it (kept only).
    explicit CBulletinView(CWnd* owner);
    ~CBulletinView() override;

    // Creates the modeless viewer on the desktop; FALSE when it could not
    // (the object is then the caller's to delete).
    BOOL CreateOnDesktop();
    // Fills the fields from record (subject, publish time, publisher; GBK,
    // empty when missing), keeps a copy of its body and loads the skin's
    // blank page for it. Nothing for NULL; the record stays the caller's.
    void ShowBulletin(const BulletinRecord* record);
    // The document-complete step: writes the pending body into the page.
    static void WritePendingHtml(void* dialog);

    BOOL OnInitDialog() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    void OnOK() override {}
    void OnCancel() override { Close(); }

    CSkinDlg m_skin;
    CHtmlTab m_view;
    CEdit m_subject, m_time, m_publisher;
    CMapStringToString m_tips;
    char* m_pendingHtml = NULL;   // owned
    CWnd* m_owner;
    CBrush m_white;
    int m_placedLines = -1, m_placedWidth = -1, m_placedHeight = -1;  // the layout last placed

protected:
    // Message 5031 before each paint: places the fields for the subject.
    LRESULT OnSkinLayout(WPARAM, LPARAM);
    // The skin's close element: the viewer closes and deletes itself.
    LRESULT OnSkinClose(WPARAM, LPARAM);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    BOOL OnTipText(NMHDR* header, LRESULT* result);
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    void Close();
    void PlaceLabel(int id, LPCWSTR text, int top, int bottom);
    void PlaceFrame(int id, int top, int bottom);
};

#endif
