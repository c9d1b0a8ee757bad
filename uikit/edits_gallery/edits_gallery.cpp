/*
 * edits_gallery - a skinned dialog with the edit elements (not shipped): an
 * input frame hosting its 30-character edit, a frame without its edit, the
 * editable status element with its prompt and one being edited, and the
 * read-only status element with a peer's text. Run with a BMP path: it
 * saves the dialog's picture there from the screen and exits.
 */
#include "classlib/classlib.h"
#include "uikit/gallery_shot/gallery_shot.h"
#include "engine/client_context.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_edit.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    g_clientContext = new ClientContext();
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)::GetStockObject(WHITE_BRUSH));
    CWnd dialog;
    dialog.CreateEx(0, cls, L"编辑元素", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 60, 60, 420, 260, NULL, NULL);
    CSkinDlg skin;
    skin.Attach(&dialog, FALSE, FALSE, FALSE);
    skin.SetTitle(L"编辑元素");
    skin.AddText(1, L"搜索:", 20, 40, 80, 56, L"宋体", 12, RGB(255, 255, 255), FW_NORMAL);
    skin.AddEdit(51, 70, 36, 300, 60, 20, TRUE);
    skin.AddEdit(51, 70, 72, 300, 96, 0, FALSE);
    skin.AddEditbtn(20, 110, -20, 131, FALSE);  // own status, empty: the prompt
    skin.AddEditbtn(20, 150, -20, 171, TRUE);   // a peer's status, read-only
    skin.AddEditbtn(20, 190, -20, 211, FALSE);  // being edited
    const std::vector<CControlBase*>& elements = skin.ClickableElements();
    CSkinEditbtn* peer = NULL;
    CSkinEditbtn* editing = NULL;
    for (CControlBase* element : elements) {
        if (element->m_id != SKIN_ID_STATUS_ELEMENT)
            continue;
        if (element->m_rect.top == 150)
            peer = static_cast<CSkinEditbtn*>(element);
        if (element->m_rect.top == 190)
            editing = static_cast<CSkinEditbtn*>(element);
    }
    if (peer != NULL)
        peer->m_editor.SetWindowText(L"开会中，请勿打扰");
    if (editing != NULL) {
        editing->m_editor.SetWindowText(L"正在输入新的状态");
        editing->BeginEdit();
    }
    dialog.Invalidate();
    dialog.UpdateWindow();
    GalleryPump(300);
    CSkinEdit* search = static_cast<CSkinEdit*>(skin.EditFrames()[0]);
    search->m_edit.SetWindowText(L"张三");
    dialog.UpdateWindow();
    GalleryPump(300);
    RECT rect;
    dialog.GetWindowRect(&rect);
    GallerySaveScreen(rect, argv[1]);
    dialog.DestroyWindow();
    return 0;
}
