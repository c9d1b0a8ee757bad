// The profile card and its page of fields (see face_sheet.h).
#include "shell/face_sheet.h"

#include <stdlib.h>
#include <string.h>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/avatar.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "foundation/foundation.h"
#include "uikit/dialog_icon.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_tool_tips.h"
#include "foundation/log_codes.h"

// Field heights grow by this many pixels for each full run of bytes.
const int FACE_SHEET_FIELD_GROW_PIXELS = 12;
const int FACE_SHEET_FIELD_GROW_BYTES = 29;
// The first bottom edges of the department and mail fields.
const int FACE_SHEET_DEPARTMENT_BOTTOM = 103;
const int FACE_SHEET_MAIL_BOTTOM = 137;
// Anchor keys of the page's edits are their control ids.

static const wchar_t kOwnTitle[] = L"\x6211\x7684\x8D44\x6599";   // "我的资料"
static const wchar_t kOtherTitle[] = L"%s\x7684\x8D44\x6599";     // "%s的资料"

// --- the page -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CSFaceSheet, CDialog)
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_FACESHEET_VCARD_LOADED, OnVCardLoadedMessage)
END_MESSAGE_MAP()

CSFaceSheet::CSFaceSheet(const char* jid) : CDialog(IDD_SFACESHEET), m_jid(jid) {}

BOOL CSFaceSheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos((HWND)NULL, 0, 0, SFACESHEET_WIDTH, SFACESHEET_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ModifyStyle(0, WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    m_skin.m_noCaptionButtons = TRUE;
    m_skin.Attach(this, TRUE, FALSE, FALSE);
    m_skin.m_minTrackWidth = 350;
    m_skin.m_minTrackHeight = 320;
    m_skin.AddImage(11, L"FaceSheet\\facesheet.png", 70, 28, 0, 0);

    static const struct {
        int id;
        RECT place;
    } edits[] = {
        {IDC_FACESHEET_NAME, {64, 57, 214, 69}},       {IDC_FACESHEET_TELEPHONE, {264, 57, 434, 69}},
        {IDC_FACESHEET_MOBILE, {64, 91, 214, 103}},    {IDC_FACESHEET_DEPARTMENT, {264, 91, 434, 103}},
        {IDC_FACESHEET_MAIL, {64, 125, 234, 137}},
    };
    for (const auto& edit : edits) {
        CWnd* control = GetDlgItem(edit.id);
        if (control == NULL)
            continue;
        m_skin.AnchorEdit(control, edit.id, edit.place.left, edit.place.top, edit.place.right, edit.place.bottom);
        control->MoveWindow(edit.place.left, edit.place.top, edit.place.right - edit.place.left,
                            edit.place.bottom - edit.place.top);
    }

    static const struct {
        int id;
        const wchar_t* text;
        RECT place;
    } labels[] = {
        {32947, L"\x57FA\x672C\x8D44\x6599:", {12, 20, 60, 36}}, // "基本资料:"
        {32942, L"\x59D3\x540D:", {29, 55, 109, 71}},            // "姓名:"
        {32944, L"\x7535\x8BDD:", {229, 55, 309, 71}},           // "电话:"
        {32945, L"\x624B\x673A:", {29, 89, 109, 105}},           // "手机:"
        {32943, L"\x90E8\x95E8:", {229, 89, 309, 105}},          // "部门:"
        {32946, L"\x90AE\x7BB1:", {29, 123, 109, 139}},          // "邮箱:"
    };
    for (const auto& label : labels)
        m_skin.AddText(label.id, label.text, label.place.left, label.place.top, label.place.right,
                       label.place.bottom, L"\x5B8B\x4F53", 12, RGB(0, 0, 0), FW_NORMAL); // "宋体"

    // What the contact store knows shows at once (name, department and
    // account come with the directory); the vCard answer, or the server's
    // error when it holds none, fills the fields again. The answer comes on
    // the receive thread; it finds the page by its window.
    FillFields();
    if (m_jid != NULL)
        XMPPRequestVCard(m_jid, CSFaceSheet::OnVCardLoaded, (void*)m_hWnd);
    return TRUE;
}

int CSFaceSheet::OnVCardLoaded(void* userData, void* argument)
{
    (void)argument;
    HWND page = (HWND)userData;
    // A page closed meanwhile is no window any more (or no longer ours):
    // the post then fails or goes nowhere, and nothing else is touched.
    if (page != NULL && ::IsWindow(page))
        ::PostMessageW(page, WM_FACESHEET_VCARD_LOADED, 0, 0);
    return 0;
}

LRESULT CSFaceSheet::OnVCardLoadedMessage(WPARAM, LPARAM)
{
    FillFields();
    // The answer's photo, if any, is stored by now: the card shows it.
    HWND card = ::GetParent(m_hWnd);
    if (card != NULL)
        ::SendMessageW(card, WM_FACESHEET_VCARD_LOADED, 0, 0);
    return 0;
}

// Moves a field's bottom edge to bottom (client coordinates of the page).
static void SetFieldBottom(CSkinDlg& skin, CWnd* field, int key, int bottom)
{
    const SkinAnchor* anchor = skin.FindAnchor(key);
    if (field == NULL || anchor == NULL)
        return;
    RECT place = anchor->rect;
    skin.AnchorEdit(field, key, place.left, place.top, place.right, bottom);
    field->MoveWindow(place.left, place.top, place.right - place.left, bottom - place.top);
}

void CSFaceSheet::FillFields()
{
    const char* texts[5] = {"", "", "", "", ""};
    RosterStoreLock();
    RosterContact* contact = m_jid != NULL ? RosterFindByJid(m_jid) : NULL;
    CString name, telephone, mobile, department, mail;
    if (contact != NULL) {
        name = CString::FromGbk(contact->name ? contact->name : "");
        telephone = CString::FromGbk(contact->telephone ? contact->telephone : "");
        mobile = CString::FromGbk(contact->mobile ? contact->mobile : "");
        department = CString::FromGbk(contact->groupPath ? contact->groupPath : "");
        mail = CString::FromGbk(contact->jid ? contact->jid : "");
        texts[3] = contact->groupPath ? contact->groupPath : "";
        texts[4] = contact->jid ? contact->jid : "";
    }
    int departmentBytes = (int)strlen(texts[3]);
    int mailBytes = (int)strlen(texts[4]);
    RosterStoreUnlock();
    if (contact == NULL)
        return;
    SetDlgItemText(IDC_FACESHEET_NAME, name);
    SetDlgItemText(IDC_FACESHEET_TELEPHONE, telephone);
    SetDlgItemText(IDC_FACESHEET_MOBILE, mobile);
    SetDlgItemText(IDC_FACESHEET_DEPARTMENT, department);
    SetDlgItemText(IDC_FACESHEET_MAIL, mail);
    SetFieldBottom(m_skin, GetDlgItem(IDC_FACESHEET_DEPARTMENT), IDC_FACESHEET_DEPARTMENT,
                   departmentBytes / FACE_SHEET_FIELD_GROW_BYTES * FACE_SHEET_FIELD_GROW_PIXELS +
                       FACE_SHEET_DEPARTMENT_BOTTOM);
    SetFieldBottom(m_skin, GetDlgItem(IDC_FACESHEET_MAIL), IDC_FACESHEET_MAIL,
                   mailBytes / FACE_SHEET_FIELD_GROW_BYTES * FACE_SHEET_FIELD_GROW_PIXELS + FACE_SHEET_MAIL_BOTTOM);
}

HBRUSH CSFaceSheet::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    (void)ctlColor;
    HBRUSH brush = (HBRUSH)Default();
    int id = wnd != NULL ? ::GetDlgCtrlID(wnd->m_hWnd) : 0;
    if (id >= IDC_FACESHEET_DEPARTMENT && id <= IDC_FACESHEET_MAIL) {
        dc->SetBkColor(RGB(255, 255, 255));
        brush = (HBRUSH)::GetStockObject(WHITE_BRUSH);
    }
    return brush;
}

// --- the card -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFaceSheet, CDialog)
    ON_MESSAGE(SKIN_ID_CLOSE, OnCloseDialog)
    ON_MESSAGE(WM_FACESHEET_VCARD_LOADED, OnVCardStored)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CFaceSheet::CFaceSheet(const char* jid) : CDialog(IDD_FACESHEET), m_tips(SKIN_TIP_TABLE_BLOCK)
{
    // A copy: the contact store may drop its records (a reconnect reloads
    // them) while the card is open.
    m_jid = jid != NULL ? _strdup(jid) : NULL;
}

CFaceSheet::~CFaceSheet()
{
    free((void*)m_jid);
}

BOOL CFaceSheet::CreateAndShow()
{
    if (!Create(IDD_FACESHEET, CWnd::FromHandle(::GetDesktopWindow())))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CFaceSheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos((HWND)NULL, 0, 0, FACESHEET_WIDTH, FACESHEET_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The template stands at the screen's corner: the card opens in the
    // middle of the work area instead.
    CenterWindow();

    // Title and picture: a known contact other than the user is a contact's
    // card; the user's own card and an unknown jid show the own picture.
    m_pictureKind = 0;
    RosterStoreLock();
    RosterContact* contact = m_jid != NULL ? RosterFindByJid(m_jid) : NULL;
    const char* ownJid = g_clientContext != NULL && g_clientContext->account != NULL
                             ? g_clientContext->account->jid
                             : NULL;
    if (contact != NULL) {
        if (ownJid == NULL || _stricmp(contact->jid, ownJid) != 0) {
            m_title.Format(kOtherTitle, (LPCWSTR)CString::FromGbk(contact->name ? contact->name : ""));
            m_pictureKind = AVATAR_KIND_CONTACT;
        } else {
            m_title = kOwnTitle;
        }
    }
    RosterStoreUnlock();

    // The picture file is read before the page asks for the vCard: a photo
    // in the answer replaces the file on the receive thread, and the card
    // reads it again when the answer has been stored (OnVCardStored).
    m_picturePath = StoredPicturePath();
    char* logged = m_picturePath.IsEmpty() ? NULL : m_picturePath.DupGbk();
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_PROFILE_CARD, "profile card %s picture %s",
             m_jid != NULL ? m_jid : "", logged != NULL ? logged : "(default)");
    free(logged);

    m_page = new CSFaceSheet(m_jid);
    if (m_page->Create(IDD_SFACESHEET, this)) {
        m_page->MoveWindow(160, 50, 439, 363);
        m_page->ShowWindow(SW_SHOW);
    }

    SetDialogIcon(this, IDI_VANTRI);
    SetWindowText(m_title);

    m_skin.Attach(this, FALSE, FALSE, FALSE);
    m_skin.m_minTrackWidth = 350;
    m_skin.m_minTrackHeight = 320;
    m_skin.AddArea(1, 5, -1, 50, 100, 0);
    m_skin.AddArea(1, -33, -1, -1, 20, 20);
    m_skin.AddGradientRect(5, 1, 43, 160, 413, TRUE, 15, 15);
    m_skin.AddLine(1, 1, 39, -1, 40, 39, TRUE, TRUE, FALSE);

    m_picture.SubclassDlgItem(IDC_FACESHEET_PICTURE, this);
    m_skin.SetAvatar(IDC_FACESHEET_PICTURE, &m_picture, 35, 65, 120, 150,
                     m_picturePath.IsEmpty() ? NULL : (LPCWSTR)m_picturePath);
    m_skin.AddImage(11, L"ChatDlgSkin\\BKFrame.png", 32, 62, 92, 92);

    m_skin.AddImageButton(SKIN_ID_CLOSE, -90, -28, 61, 21, L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                          L"ChatDlgSkin\\Down.png", L"ChatDlgSkin\\Disable.png", L"\x53D6 \x6D88", 18, 5); // "取 消"
    m_skin.AddLine(1, 1, -33, -1, -32, 93, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 1, -32, -1, -31, 96, TRUE, FALSE, FALSE);

    AddCaptionButtonTips(m_tips);
    EnableToolTips(TRUE);
    m_skin.SetTitle(m_title);
    return TRUE;
}

CString CFaceSheet::StoredPicturePath() const
{
    CString picture;
    const char* ownJid = g_clientContext != NULL && g_clientContext->account != NULL
                             ? g_clientContext->account->jid
                             : NULL;
    AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
    if (avatar == NULL)
        return picture;
    avatar->kind = m_pictureKind;
    const char* whose = m_pictureKind == AVATAR_KIND_CONTACT ? m_jid : ownJid;
    if (whose != NULL)
        AvatarLoad(avatar, whose);
    char* path = AvatarImagePath(avatar);
    if (path != NULL)
        picture = CString::FromGbk(path);
    free(path);
    AvatarInfoFree(avatar);
    return picture;
}

LRESULT CFaceSheet::OnVCardStored(WPARAM, LPARAM)
{
    // Read again even under the same name: a new photo replaces the file.
    CString stored = StoredPicturePath();
    if (stored.IsEmpty())
        return 0;
    CString shown = m_skin.m_avatarFile;
    if (!m_skin.LoadAvatarPicture(stored)) {
        m_skin.LoadAvatarPicture(shown); // the shown picture stays
        return 0;
    }
    m_skin.m_avatarFile = stored;
    m_picturePath = stored;
    char* logged = stored.DupGbk();
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_PROFILE_CARD, "profile card %s shows %s",
             m_jid != NULL ? m_jid : "", logged != NULL ? logged : "");
    free(logged);
    m_picture.Invalidate(FALSE);
    Invalidate(FALSE);
    return 0;
}

INT_PTR CFaceSheet::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}

BOOL CFaceSheet::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    return SkinToolTipText(m_skin, m_hWnd, m_tips, header, result);
}

LRESULT CFaceSheet::OnCloseDialog(WPARAM, LPARAM)
{
    m_skin.m_closing = 1;
    ReturnAppMainWindow(m_hWnd);
    DestroyWindow();
    return 0;
}

void CFaceSheet::OnCancel()
{
    OnCloseDialog(0, 0);
}

void CFaceSheet::PostNcDestroy()
{
    delete m_page; // its window went with the card's
    m_page = NULL;
    delete this;
}

BOOL ShowProfileCard(const char* jid)
{
    CFaceSheet* card = new CFaceSheet(jid);
    if (!card->CreateAndShow()) {
        delete card;
        return FALSE;
    }
    return TRUE;
}
