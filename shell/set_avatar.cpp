// The avatar dialog and its page of built-in pictures (see set_avatar.h).
#include "shell/set_avatar.h"

#include <stdlib.h>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/avatar.h"
#include "engine/client_context.h"
#include "engine/stanza_builders.h"
#include "foundation/foundation.h"
#include "uikit/dialog_icon.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_path.h"
#include "uikit/skin_tool_tips.h"
#include "foundation/log_codes.h"

// One scroll unit of the page, in pixels; a page step is five units.
const int AVATAR_PAGE_SCROLL_UNIT = 10;
// A page step moves five scroll units, 50 pixels.
const int AVATAR_PAGE_SCROLL_PAGE_UNITS = 5;
// Handed as nPage to the page's vertical scroll bar in CSetAvatar::OnInitDialog.
const int AVATAR_PAGE_SCROLL_PAGE_SIZE = 371;
// The built-in cells: 6 columns by 5 rows of 59-pixel cells, 70 pixels apart.
const int AVATAR_CELL_COLUMNS = 6;
const int AVATAR_CELL_SIZE = 59;
const int AVATAR_CELL_STEP = 70;
// Every cell is created with this same control id.
const int AVATAR_CELL_ID = 65535;

static const wchar_t kButtonNormal[] = L"ChatDlgSkin\\Normal.png";
static const wchar_t kButtonHover[] = L"ChatDlgSkin\\Hover.png";
static const wchar_t kButtonDown[] = L"ChatDlgSkin\\Down.png";
static const wchar_t kButtonDisabled[] = L"ChatDlgSkin\\Disable.png";

// Both warnings of TakePickedFile go through this pointer, which is MessageBoxW unless something
// assigns another function of the same type.
int (WINAPI *g_setAvatarMessageBox)(HWND owner, LPCWSTR text, LPCWSTR title, UINT type) = ::MessageBoxW;

// A full path of a skin file (empty when there is no skin folder).
static CString SkinFile(const wchar_t* relative)
{
    // The helper returns a heap string, which is copied into the CString and then freed. free
    // accepts NULL.
    wchar_t* path = GetSkinPathFromString(CString(relative));
    CString result(path != NULL ? path : L"");
    free(path);
    return result;
}

// --- the page of built-in pictures -----------------------------------------

BEGIN_MESSAGE_MAP(CSSetAvatar, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CSSetAvatar::CSSetAvatar(CSetAvatar* owner) : CDialog(IDD_SSETAVATAR), m_owner(owner) {}

CSSetAvatar::~CSSetAvatar()
{
    // The background bitmap loaded in OnInitDialog belongs to the page and is deleted with it.
    if (m_background != NULL)
        ::DeleteObject(m_background);
}

BOOL CSSetAvatar::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos((HWND)NULL, 0, 0, SSETAVATAR_WIDTH, SSETAVATAR_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A missing background is painted white instead of ending the program.
    m_background = (HBITMAP)::LoadImageW(NULL, SkinFile(L"FaceSheet\\White.bmp"), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    // The picture's width and height are read once here and reused by every paint.
    if (m_background != NULL) {
        BITMAP info;
        ::GetObjectW(m_background, sizeof(info), &info);
        m_backgroundWidth = info.bmWidth;
        m_backgroundHeight = info.bmHeight;
    }
    CString normal = SkinFile(L"SetAvatar\\Avatar.bmp");
    CString hover = SkinFile(L"SetAvatar\\Avatar_Hover.bmp");
    for (int i = 0; i < SETAVATAR_CELL_COUNT; i++) {
        // Example: cell 7 is column 7 % 6 = 1 and row 7 / 6 = 1, so it sits at (82, 80) and is 59
        // pixels square.
        int x = 12 + AVATAR_CELL_STEP * (i % AVATAR_CELL_COLUMNS),
            y = 10 + AVATAR_CELL_STEP * (i / AVATAR_CELL_COLUMNS);
        CCSTATIC& cell = m_cells[i];
        cell.Create(L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY,
                    CRect(x, y, x + AVATAR_CELL_SIZE, y + AVATAR_CELL_SIZE), this, AVATAR_CELL_ID);
        // All cells share the same normal and hover frame images; only the picture differs.
        cell.SetStateImages(normal, hover, hover, L"");
        cell.MoveWindow(x, y, AVATAR_CELL_SIZE, AVATAR_CELL_SIZE);
        CString picture;
        // Pictures are numbered from 1, so cell 0 shows Avatar\1.jpg.
        picture.Format(L"Avatar\\%d.jpg", i + 1);
        m_pathText = SkinFile(picture);
        cell.SetPicture(m_pathText);
    }
    return TRUE;
}

BOOL CSSetAvatar::OnEraseBkgnd(CDC*)
{
    // Erasing is skipped because OnPaint covers the whole client area itself.
    return TRUE;
}

void CSSetAvatar::OnPaint()
{
    CPaintDC paint(this);
    RECT client;
    GetClientRect(&client);
    int w = client.right, h = client.bottom;
    // The page is composed in a memory bitmap and copied with one BitBlt.
    HDC memory = ::CreateCompatibleDC(paint.m_hDC);
    HBITMAP buffer = ::CreateCompatibleBitmap(paint.m_hDC, w, h);
    HGDIOBJ oldBuffer = ::SelectObject(memory, buffer);
    ::Rectangle(memory, 0, 0, w, h);
    if (m_background != NULL) {
        HDC source = ::CreateCompatibleDC(memory);
        HGDIOBJ oldSource = ::SelectObject(source, m_background);
        // Example: for h 363 and bh 100, the top copy is at 0, the tiles are at 100 (100 rows) and
        // 200 (63 rows, up to 263), and the bottom copy is at 263. The bh > 0 test stops a
        // zero-height picture from looping forever.
        int bw = m_backgroundWidth, bh = m_backgroundHeight;
        ::BitBlt(memory, 0, 0, bw, bh, source, 0, 0, SRCCOPY);
        // The middle tiled with the picture, then the picture again at the bottom.
        for (int y = bh; bh > 0 && y < h - bh; y += bh)
            ::BitBlt(memory, 0, y, bw, h - bh - y < bh ? h - bh - y : bh, source, 0, 0, SRCCOPY);
        ::BitBlt(memory, 0, h - bh, bw, bh, source, 0, 0, SRCCOPY);
        ::SelectObject(source, oldSource);
        ::DeleteDC(source);
    } else {
        ::FillRect(memory, &client, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    }
    ::BitBlt(paint.m_hDC, 0, 0, w, h, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, oldBuffer);
    ::DeleteObject(buffer);
    ::DeleteDC(memory);
    // Cells that have their picture only redraw.
    for (CCSTATIC& cell : m_cells)
        if (cell.m_hWnd != NULL)
            cell.SetPicture(m_pathText);
}

void CSSetAvatar::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    // SIF_ALL fetches the position and the range together.
    SCROLLINFO info = {sizeof(info), SIF_ALL};
    GetScrollInfo(SB_VERT, &info);
    int current = info.nPos, target = current;
    switch (code) {
    case SB_LINEUP:
        // Line steps move one unit, 10 pixels.
        target = current - 1;
        break;
    case SB_LINEDOWN:
        target = current + 1;
        break;
    case SB_PAGEUP:
        target = current - AVATAR_PAGE_SCROLL_PAGE_UNITS;
        break;
    case SB_PAGEDOWN:
        target = current + AVATAR_PAGE_SCROLL_PAGE_UNITS;
        break;
    case SB_THUMBTRACK:
        // The thumb position is taken straight from the message.
        target = (int)position;
        break;
    case SB_TOP:
        target = info.nMin;
        break;
    case SB_BOTTOM:
        target = info.nMax;
        break;
    default:
        return;
    }
    // Steps that would leave the range are refused; the ends and the thumb
    // go where they are told.
    BOOL step = code == SB_LINEUP || code == SB_LINEDOWN || code == SB_PAGEUP || code == SB_PAGEDOWN;
    // Example: at 3 with a range of 0 to 6, page down asks for 8 and is refused rather than
    // clamped to 6.
    if (step && (target < info.nMin || target > info.nMax))
        return;
    if (target == current)
        return;
    // Content moves against the position. Going from 2 to 3 scrolls by (2 - 3) * 10 = -10 pixels,
    // 10 upward, taking the child cells along and invalidating the uncovered strip.
    ScrollWindowEx(0, (current - target) * AVATAR_PAGE_SCROLL_UNIT, NULL, NULL, NULL, NULL,
                   SW_INVALIDATE | SW_SCROLLCHILDREN);
    // The bar follows once the content has moved, in scroll units.
    SetScrollPos(SB_VERT, target);
}

// --- the dialog ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSetAvatar, CDialog)
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(IDC_SETAVATAR_CHANGE_FILE, OnChangeFile)
    ON_MESSAGE(IDC_SETAVATAR_CONFIRM, OnConfirm)
    ON_MESSAGE(SKIN_ID_CLOSE, OnCloseElement)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CSetAvatar::CSetAvatar(CWnd* parent) : CDialog(IDD_SETAVATAR, parent), m_tips(SKIN_TIP_TABLE_BLOCK) {}

CSetAvatar::~CSetAvatar()
{
    // The page was made with new in OnInitDialog and goes with the dialog. Deleting NULL does
    // nothing.
    delete m_page;
}

BOOL CSetAvatar::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos((HWND)NULL, 0, 0, SETAVATAR_WIDTH, SETAVATAR_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    SetDialogIcon(this, IDI_VANTRI);
    m_skin.m_mayBecomeMain = 0;
    m_skin.Attach(this, FALSE, FALSE, FALSE);
    m_skin.AddArea(1, 5, -1, 50, 100, 0);
    m_skin.AddArea(1, -33, -1, -1, 20, 20);
    m_skin.AddGradientRect(5, 1, 43, 160, 413, TRUE, 15, 15);
    m_skin.AddLine(1, 1, 39, -1, 40, 39, TRUE, TRUE, FALSE);

    // The preview shows the user's own picture and makes it the
    // application's avatar file.
    m_preview.SubclassDlgItem(IDC_SETAVATAR_PREVIEW, this);
    // The preview control is subclassed first, then handed to the skin, which draws the avatar
    // into it.
    m_skin.SetAvatar(IDC_SETAVATAR_PREVIEW, &m_preview, 35, 65, 120, 150, L"");
    m_skin.AddImage(11, L"ChatDlgSkin\\BKFrame.png", 32, 62, 92, 92);

    m_skin.AddImageButton(IDC_SETAVATAR_CHANGE_FILE, 49, 175, 58, 20, kButtonNormal, kButtonHover, kButtonDown,
                          kButtonDisabled, L"\x66F4\x6362\x5934\x50CF", 5, 4); // "更换头像"
    m_skin.AddImageButton(SKIN_ID_CLOSE, -90, -28, 61, 21, kButtonNormal, kButtonHover, kButtonDown, kButtonDisabled,
                          L"\x53D6 \x6D88", 18, 5); // "取 消"
    m_skin.AddImageButton(IDC_SETAVATAR_CONFIRM, -170, -28, 61, 21, kButtonNormal, kButtonHover, kButtonDown,
                          kButtonDisabled, L"\x786E \x5B9A", 18, 5); // "确 定"
    // "建议采用85*85像素的图片，以获取最佳的显示效果，图片大小不能超过20K。"
    m_skin.AddText(36,
                   L"\x5EFA\x8BAE\x91C7\x7528" L"85*85" L"\x50CF\x7D20\x7684\x56FE\x7247\xFF0C\x4EE5\x83B7\x53D6"
                   L"\x6700\x4F73\x7684\x663E\x793A\x6548\x679C\xFF0C\x56FE\x7247\x5927\x5C0F\x4E0D\x80FD\x8D85"
                   L"\x8FC7" L"20K" L"\x3002",
                   11, -25, -180, -9, L"\x5B8B\x4F53", 12, RGB(7, 73, 119), FW_NORMAL);
    m_skin.AddLine(1, 1, -33, -1, -32, 93, TRUE, FALSE, FALSE);
    m_skin.AddLine(1, 1, -32, -1, -31, 96, TRUE, FALSE, FALSE);

    // Tip texts are stored by key as text and read back by the tool-tip handler through m_tips.
    m_tips.SetAt(L"29000", L"\x66F4\x6362\x5934\x50CF"); // "更换头像"
    m_tips.SetAt(L"32918", L"\x786E\x5B9A");             // "确定"
    AddCaptionButtonTips(m_tips);
    // Tool tips go through OnToolHitTest and OnToolTipText below.
    EnableToolTips(TRUE);
    SetWindowText(L"\x5934\x50CF\x8BBE\x7F6E"); // "头像设置"
    m_skin.SetTitle(L"\x5934\x50CF\x8BBE\x7F6E");

    // The page is a child window to the right of the preview. If creation fails, the dialog runs
    // without it and the destructor still deletes the object.
    m_page = new CSSetAvatar(this);
    if (m_page->Create(IDD_SSETAVATAR, this)) {
        m_page->ShowWindow(SW_SHOW);
        m_page->MoveWindow(160, 50, 432, 363);
        SCROLLINFO info = {sizeof(info), SIF_PAGE};
        // Only the page size is set, and the range stays whatever the page's scroll bar already
        // had.
        info.nPage = AVATAR_PAGE_SCROLL_PAGE_SIZE;
        m_page->SetScrollInfo(SB_VERT, &info);
    }

    // m_shownPath starts as the same file the selection is given, so the timer sees no change
    // until another picture is picked.
    m_shownPath = GetOwnAvatarFile();
    SetCellSelectedPicture(GetOwnAvatarFile());
    // The selection is polled on a timer, and each tick compares it with the shown path.
    SetTimer(SETAVATAR_TIMER, SETAVATAR_TIMER_MS);
    return TRUE;
}

void CSetAvatar::OnTimer(UINT_PTR id)
{
    if (id == SETAVATAR_TIMER) {
        CString picked = GetCellSelectedPicture();
        if (picked != m_shownPath) {
            m_shownPath = picked;
            // On a change the new picture loads into the preview, its load result goes into
            // m_avatarLoaded, the dialog is marked changed, and the path is logged as GBK.
            m_skin.m_avatarLoaded = m_skin.LoadAvatarPicture(m_shownPath);
            m_changed = TRUE;
            m_skin.DrawAvatar();
            char* shown = m_shownPath.DupGbk();
            LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_AVATAR_PREVIEW, "avatar preview %s",
                     shown != NULL ? shown : "");
            free(shown);
        }
    }
    // Every timer message, this one or another, also gets default handling.
    Default();
}

BOOL CSetAvatar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// The size of a file in bytes, -1 when it cannot be read.
static long long FileBytes(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return -1;
    // The two 32-bit halves are joined. For example, a high part of 1 and a low part of 0 give
    // 4294967296.
    return ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

// Whether the file loads as a picture.
static BOOL LoadsAsPicture(const CString& path)
{
    CImage image;
    return SUCCEEDED(image.Load(path)) && !image.IsNull();
}

SetAvatarPick CSetAvatar::TakePickedFile(const CString& path)
{
    long long bytes = FileBytes(path);
    // The size is checked first, so an oversize file is refused before any attempt to decode it.
    if (bytes > SETAVATAR_MAX_FILE_BYTES) {
        g_setAvatarMessageBox(m_hWnd, L"\x6240\x9009\x56FE\x7247\x5927\x5C0F\x4E0D\x80FD\x8D85\x8FC7" L"20K!", L"Vantri",
                      MB_OK | MB_ICONWARNING); // "所选图片大小不能超过20K!"
        return SETAVATAR_TOO_BIG;
    }
    // A file that is no picture would be published as one.
    if (bytes < 0 || !LoadsAsPicture(path)) {
        // A -1 from FileBytes, meaning a file whose attributes cannot be read, is reported as not
        // a picture as well.
        g_setAvatarMessageBox(m_hWnd, L"\x6240\x9009\x6587\x4EF6\x4E0D\x662F\x6709\x6548\x7684\x56FE\x7247!", L"Vantri",
                      MB_OK | MB_ICONWARNING); // "所选文件不是有效的图片!"
        return SETAVATAR_NOT_A_PICTURE;
    }
    // Only an accepted file becomes the selection, and the timer then shows it in the preview.
    SetCellSelectedPicture(path);
    m_changed = TRUE;
    return SETAVATAR_TAKEN;
}

LRESULT CSetAvatar::OnChangeFile(WPARAM, LPARAM)
{
    CFileDialog dialog(TRUE, NULL, NULL, OFN_HIDEREADONLY,
                       L"\x56FE\x7247\x6587\x4EF6(*.jpg;*.png;*.gif)|*.jpg;*.png;*.gif||", this); // "图片文件"
    // A cancelled file dialog or an empty path leaves the selection as it was.
    if (dialog.DoModal() != IDOK)
        return 0;
    CString path = dialog.GetPathName();
    if (!path.IsEmpty())
        TakePickedFile(path);
    return 0;
}

int PublishOwnAvatar(const CString& path)
{
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    if (account == NULL || account->jid == NULL)
        return 1; // nobody logged in: nothing to publish
    // The avatar record is made on the first publish and loaded for the jid before the picked file
    // is copied into it.
    if (account->avatar == NULL) {
        account->avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
        if (account->avatar == NULL)
            return SetError(ERR_MEMORY, NULL);
        AvatarLoad(account->avatar, account->jid);
    }
    // The engine's avatar calls take GBK paths.
    char* picked = path.DupGbk();
    if (picked == NULL)
        return SetError(ERR_MEMORY, NULL);
    int copied = AvatarCopyFile(account->avatar, picked);
    free(picked);
    // Negative results are errors and are passed straight back.
    if (copied < 0)
        return copied;
    int saved = AvatarSave(account->avatar);
    if (saved < 0)
        return saved;
    char* base64 = AvatarImageBase64(account->avatar);
    // Without a base64 image no vCard photo is sent, yet the copy's result is still returned.
    if (base64 != NULL) {
        XMPPSetVCardPhoto(account->avatar->mimeType, base64);
        free(base64);
    }
    // Example results: 1 with nobody logged in, a negative error from any step, otherwise whatever
    // AvatarCopyFile returned.
    return copied;
}

LRESULT CSetAvatar::OnConfirm(WPARAM, LPARAM)
{
    // Nothing is stored or published unless a picture was picked while this dialog was open.
    if (m_changed) {
        CString picked = GetCellSelectedPicture();
        // The application's avatar file is set before publishing, so it changes even if publishing
        // fails.
        SetOwnAvatarFile(picked);
        int result = PublishOwnAvatar(picked);
        // Any nonzero result is logged, including the 1 for nobody logged in and any positive copy
        // result.
        if (result != 0)
            LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_AVATAR_PUBLISH,
                     "set avatar: publish result %d", result);
    }
    // The dialog ends with IDOK whether or not publishing worked.
    EndDialog(IDOK);
    return 0;
}

LRESULT CSetAvatar::OnCloseElement(WPARAM, LPARAM)
{
    // The cancel button takes the same path as the window's own close.
    SendMessage(WM_CLOSE);
    return 0;
}

INT_PTR CSetAvatar::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    // Both tool-tip steps are handed to the skin helpers. Hit testing works from the skin's
    // elements, and the texts come from m_tips.
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}

BOOL CSetAvatar::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    return SkinToolTipText(m_skin, m_hWnd, m_tips, header, result);
}
