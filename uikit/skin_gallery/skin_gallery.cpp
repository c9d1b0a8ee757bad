/*
 * skin_gallery - one skinned dialog holding every element kind of the skin
 * engine (not shipped): areas, gradient rectangles, lines, pictures, text
 * labels, the caption and its buttons, image, icon, text and settings
 * buttons (at rest, hovered, latched, toggled, disabled), the check box, an
 * anchored child window and the avatar.
 *
 *   skin_gallery.exe [ready-file done-file]
 * With the two file names it writes ready-file once everything is painted
 * and exits when done-file appears (the screenshot script waits between);
 * without them it stays open until closed.
 */
#include <cstdio>

#include "classlib/classlib.h"
#include "engine/client_context.h"
#include "uikit/skin_check_box.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_normal_button.h"

namespace {

class GalleryDialog : public CWnd {
public:
    CSkinDlg skin;
    CWnd edit;
    CWnd avatar;

    BOOL Build()
    {
        if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), NULL), L"皮肤元素一览",
                      WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 720, 520, NULL, NULL))
            return FALSE;
        if (!skin.Attach(this, FALSE, TRUE, TRUE))
            return FALSE;
        skin.SetTitle(L"皮肤元素一览 Vantri");
        // Bands and frames.
        skin.AddArea(0, 0, -1, 32, 40, 90);
        skin.AddArea(8, 40, 300, -8, 70, 95);
        skin.AddGradientRect(1, 310, 40, -8, 90, TRUE, 100, 30);
        skin.AddGradientRect(2, 310, 96, -8, 120, FALSE, 100, 20);
        skin.AddLine(3, 8, 34, -8, 35, 0, TRUE, TRUE, FALSE);
        skin.AddLine(4, 305, 40, 306, -8, 20, FALSE, TRUE, TRUE);
        // Pictures and labels.
        skin.AddImage(5, L"Logon\\logon.png", 20, 62, 0, 0);
        skin.AddImage(6, L"Face\\000.gif", 260, 48, 0, 0);
        skin.AddImage(7, L"Face\\012.gif", 260, 80, 32, 32);
        skin.AddText(8, L"标签：宋体 12 号", 20, 128, 290, 146, L"SimSun", 12, RGB(0, 28, 123), 400);
        skin.AddText(9, L"粗体标签 Bold", 20, 148, 290, 170, L"Microsoft YaHei", 16, RGB(150, 20, 20), 700);
        skin.AddText(10, L"渐变矩形与半透明线", 320, 58, 700, 76, L"SimSun", 12, RGB(255, 255, 255), 400);
        // Buttons: image buttons with captions, icon buttons in each look.
        skin.AddImageButton(20, 20, 178, 61, 23, L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                            L"ChatDlgSkin\\Down.png", L"ChatDlgSkin\\Disable.png", L"发送", 18, 6);
        skin.AddImageButton(21, 90, 178, 61, 23, L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                            L"ChatDlgSkin\\Down.png", L"ChatDlgSkin\\Disable.png", L"禁用", 18, 6);
        skin.DisableButton(21, TRUE);
        skin.AddImageButton(22, 160, 178, 61, 23, L"ChatDlgSkin\\SendMessage.png",
                            L"ChatDlgSkin\\SendMessage_hover.png", L"ChatDlgSkin\\SendMessage_click.png", L"",
                            L"", 0, 0);
        skin.AddNormalButton(30, 20, 210, 70, 26, L"ChatDlgSkin\\Emotion.png", 4, 4, L"表情", 26, 8);
        skin.AddNormalButton(31, 96, 210, 70, 26, L"ChatDlgSkin\\Font.png", 4, 4, L"悬停", 26, 8);
        CNormalButton* latched = skin.AddNormalButton(32, 172, 210, 70, 26, L"ChatDlgSkin\\Bold.png", 4, 4,
                                                      L"按下", 26, 8);
        latched->m_latched = 1;
        CNormalButton* toggled = skin.AddNormalButton(33, 20, 242, 70, 26, L"ChatDlgSkin\\Italic.png", 4, 4,
                                                      L"切换", 26, 8);
        toggled->m_toggled = 1;
        skin.AddNormalButtonEx(34, 96, 242, 70, 26, L"ChatDlgSkin\\Underline.png", 4, L"填充", 26, 8,
                               L"ChatDlgSkin\\SpeakermuteBan.png");
        skin.AddNormalButtonEx(35, 172, 242, 70, 26, L"ChatDlgSkin\\Color.png", 4, L"禁用", 26, 8,
                               L"ChatDlgSkin\\MicmuteBan.png");
        skin.DisableButton(35, TRUE);
        skin.AddTextButton(36, 20, 276, 80, L"文字按钮", 10, 5, 1);
        skin.AddNormalButton(SKIN_STATUS_BUTTON_ID, 106, 276, 90, 21, L"MainSkin\\state.png", 4, 5, L"在线", 22, 5);
        skin.AddSystemSetButton(40, 306, L"SystemSet\\Conventional.png", L"常规设置", 30, 6);
        skin.AddSystemSetButton(41, 330, L"SystemSet\\ServerSet.png", L"服务器设置", 30, 6);
        skin.FindButton(41)->m_latched = 1;
        skin.AddCheckBox(L"记住密码", 20, 6);
        skin.SetCheckBoxState(TRUE);
        // An anchored child window and the avatar.
        edit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"锚定的子窗口：随对话框移动", WS_CHILD | WS_VISIBLE | ES_MULTILINE,
                      CRect(0, 0, 10, 10), this, 1001);
        edit.SetFont((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
        skin.AnchorEdit(&edit, 1, 320, 140, -20, -120);
        avatar.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 1002);
        skin.SetAvatar(1002, &avatar, -110, -110, -20, -20, NULL);
        return TRUE;
    }
};

void PumpAll()
{
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace

int main(int argc, char** argv)
{
    g_clientContext = new ClientContext();
    SetAppSkinColour(SKIN_DEFAULT_COLOR);
    GalleryDialog gallery;
    if (!gallery.Build())
        return 1;
    // Hover one icon button, as the pointer would.
    POINT p = {120, 222};
    gallery.ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    ::SendMessageW(gallery.m_hWnd, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(p.x, p.y));
    for (int round = 0; round < 5; round++) {
        PumpAll();
        gallery.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The avatar is rendered into its window after the dialog's paint; the
    // last paint is the dialog's alone, as when the pointer moves over it.
    gallery.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    if (argc > 2) {
        FILE* ready = fopen(argv[1], "w");
        if (ready != NULL)
            fclose(ready);
        for (int i = 0; i < 1200 && ::GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES; i++) {
            PumpAll();
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
        }
        gallery.DestroyWindow();
        return 0;
    }
    MSG msg;
    while (::IsWindow(gallery.m_hWnd) && ::GetMessageW(&msg, NULL, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
