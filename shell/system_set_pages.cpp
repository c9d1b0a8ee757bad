// The two pages of the system-settings dialog (see system_set.h).
#include "shell/system_set.h"

#include <stdlib.h>
#include <wchar.h>

#include "classlib/text_font.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "shell/skin_file.h"

// Paints a page through a back buffer: white client area, the background
// picture at (10, 20), then whatever drawExtras adds, copied to the window.
template <typename DrawExtras>
static void PaintPage(CWnd* page, const CImage& background, DrawExtras drawExtras)
{
    // BeginPaint hands back the screen DC and validates the update region; the EndPaint at the end
    // must pair with it on every path, including when the back buffer cannot be made.
    PAINTSTRUCT paint;
    HDC screen = ::BeginPaint(page->m_hWnd, &paint);
    RECT client;
    ::GetClientRect(page->m_hWnd, &client);
    HDC buffer = ::CreateCompatibleDC(screen);
    // GetClientRect puts the client's top-left at (0, 0), so right and bottom are its width and
    // height and the bitmap covers the whole client area.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    // If either GDI object could not be made, nothing is drawn this time, but the window still
    // gets EndPaint below.
    if (buffer != NULL && bitmap != NULL) {
        // The buffer's original bitmap is kept so it can be selected back before the DC and our
        // bitmap are deleted.
        HGDIOBJ oldBitmap = ::SelectObject(buffer, bitmap);
        ::Rectangle(buffer, client.left, client.top, client.right, client.bottom);
        ::FillRect(buffer, &client, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        // A page whose picture failed to load stays white here.
        if (!background.IsNull())
            background.BitBlt(buffer, 10, 20);
        // The extras are drawn after the background, so they appear on top of it.
        drawExtras(buffer);
        ::BitBlt(screen, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        ::SelectObject(buffer, oldBitmap);
    }
    // Each handle is freed on its own because either may exist when the other failed.
    if (bitmap != NULL)
        ::DeleteObject(bitmap);
    if (buffer != NULL)
        ::DeleteDC(buffer);
    ::EndPaint(page->m_hWnd, &paint);
}

// --- the general page ---------------------------------------------------

BEGIN_MESSAGE_MAP(CConventional, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

static const int kBoxIds[5] = {IDC_SETTINGS_REMEMBER_PASSWORD, IDC_SETTINGS_AUTO_LOGIN, IDC_SETTINGS_ONLINE_NOTIFY,
                               IDC_SETTINGS_ENTER_SENDS, IDC_SETTINGS_CLEAN_SESSION};

// The configuration boolean of each box, in the order of kBoxIds.
static bool* ConfigFlag(int index)
{
    // The order must match kBoxIds so that box i reads and writes its own setting; index must be 0
    // to 4.
    bool* flags[5] = {&g_clientConfig.rememberPassword, &g_clientConfig.autoLogin, &g_clientConfig.popupOnlineNotify,
                      &g_clientConfig.enterSends, &g_clientConfig.cleanSession};
    // A pointer is returned so OnInitDialog can read the value and StoreChoices can write it.
    return flags[index];
}

BOOL CConventional::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Only the size changes: SWP_NOMOVE keeps the page where the dialog template put it.
    SetWindowPos((HWND)NULL, 0, 0, SYSTEMSET_PAGE_WIDTH, SYSTEMSET_PAGE_HEIGHT,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A missing picture leaves the page white (the boxes still work).
    if (!LoadSkinImage(m_background, L"SystemSet\\StartAndLogin.bmp"))
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_SETTINGS_GENERAL_PICTURE,
                 "settings: general page picture missing");
    // These RECTs hold width and height in right and bottom, matching MoveWindow's arguments; for
    // example the third box sits at (39, 100) and is 150 wide.
    static const RECT places[5] = {{39, 50, 70, 17}, {39, 75, 70, 17}, {39, 100, 150, 17},
                                   {39, 125, 150, 17}, {39, 150, 280, 17}}; // x, y, width, height
    for (int i = 0; i < 5; i++) {
        // Each box gets its white brush even when its control is missing from the dialog.
        m_boxes[i].m_brush.CreateSolidBrush(RGB(255, 255, 255));
        // A control id the dialog lacks skips that box: it is neither moved nor checked.
        if (!m_boxes[i].SubclassDlgItem(kBoxIds[i], this))
            continue;
        m_boxes[i].MoveWindow(places[i].left, places[i].top, places[i].right, places[i].bottom);
        // The initial check comes from the current configuration value.
        m_boxes[i].SetCheck(*ConfigFlag(i) ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

void CConventional::StoreChoices()
{
    // State is read by control id, not through m_boxes; only BST_CHECKED counts as true, so an
    // indeterminate box stores false.
    for (int i = 0; i < 5; i++)
        *ConfigFlag(i) = ::IsDlgButtonChecked(m_hWnd, kBoxIds[i]) == BST_CHECKED;
}

void CConventional::OnPaint()
{
    // The general page draws nothing over its background.
    PaintPage(this, m_background, [](HDC) {});
}

// --- the server page ----------------------------------------------------

BEGIN_MESSAGE_MAP(CSSServerSet, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CSSServerSet::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos((HWND)NULL, 0, 0, SYSTEMSET_PAGE_WIDTH, SYSTEMSET_PAGE_HEIGHT,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Each load is on the left of its &&, so all three pictures are tried even after a failure,
    // and loaded stays TRUE only if all three succeed.
    BOOL loaded = LoadSkinImage(m_background, L"SystemSet\\ServerSettings.bmp");
    loaded = LoadSkinImage(m_serverFrame, L"SystemSet\\Edit.bmp") && loaded;
    loaded = LoadSkinImage(m_portFrame, L"SystemSet\\Edit.bmp") && loaded;
    if (!loaded)
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_SETTINGS_SERVER_PICTURE,
                 "settings: server page picture missing");
    // Zeroed first so every field not set below keeps its default.
    LOGFONTW font = {};
    font.lfHeight = 15;
    font.lfCharSet = ChineseTextCharset(ANSI_CHARSET);
    wcscpy(font.lfFaceName, L"Arial");
    // The font is kept in a member because OnPaint selects it for the two labels.
    m_labelFont.CreateFontIndirect(&font);

    // Places both edits 160 by 15 at x 41, the server one at y 75 and the port one at y 124, and
    // fills them from the configuration.
    FillServerEdits(this, IDC_SETTINGS_SERVER, IDC_SETTINGS_PORT, 41, 75, 124);
    return TRUE;
}

void CSSServerSet::StoreChoices()
{
    CString server, port;
    GetDlgItemText(IDC_SETTINGS_SERVER, server);
    GetDlgItemText(IDC_SETTINGS_PORT, port);
    // The texts go to StoreServerTexts, which decides what an empty field means.
    StoreServerTexts(server, port);
}

void CSSServerSet::OnPaint()
{
    PaintPage(this, m_background, [this](HDC dc) {
        // Each frame is drawn 2 pixels left of and 5 above its edit, for example (39, 70) for the
        // edit at (41, 75), so the picture surrounds the control.
        if (!m_serverFrame.IsNull())
            m_serverFrame.BitBlt(dc, 39, 70);
        if (!m_portFrame.IsNull())
            m_portFrame.BitBlt(dc, 39, 119);
        // The previous font is put back before PaintPage deletes the buffer DC.
        HGDIOBJ oldFont = ::SelectObject(dc, m_labelFont.m_hObject);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkMode(dc, TRANSPARENT);
        // Each label is 80 by 16 pixels and ends just above its frame (server label bottom 66,
        // frame at 70).
        RECT serverLabel = {39, 50, 119, 66};
        RECT portLabel = {39, 99, 119, 115};
        ::DrawTextW(dc, L"服务器地址：", -1, &serverLabel, DT_SINGLELINE | DT_VCENTER);
        ::DrawTextW(dc, L"服务器端口：", -1, &portLabel, DT_SINGLELINE | DT_VCENTER);
        ::SelectObject(dc, oldFont);
    });
}

// --- the values ---------------------------------------------------------

void FillServerEdits(CWnd* dialog, int serverId, int portId, int x, int serverY, int portY)
{
    CWnd* server = dialog->GetDlgItem(serverId);
    CWnd* port = dialog->GetDlgItem(portId);
    // GetDlgItem returns NULL for an id not in the dialog; each edit is handled independently.
    if (server != NULL) {
        server->MoveWindow(x, serverY, 160, 15);
        // The stored server name is GBK text and is converted for the edit.
        server->SetWindowText(CString::FromGbk(g_clientConfig.defaultServer));
    }
    if (port != NULL) {
        port->MoveWindow(x, portY, 160, 15);
        CString text;
        // The port is shown in decimal.
        text.Format(L"%d", g_clientConfig.defaultPort);
        port->SetWindowText(text);
    }
}

void StoreServerTexts(const CString& server, const CString& port)
{
    // An empty field leaves the stored server unchanged.
    if (!server.IsEmpty()) {
        char* copy = server.DupGbk();
        if (copy != NULL)
            ConfigSetDefaultServer(copy); // the connection thread may be copying the old one
    }
    // An empty port field leaves the stored port unchanged.
    if (!port.IsEmpty()) {
        char* digits = port.DupGbk();
        if (digits != NULL)
            g_clientConfig.defaultPort = atoi(digits);
        // free accepts NULL, so this runs whether or not the copy was made.
        free(digits);
    }
}
