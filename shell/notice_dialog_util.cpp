// Shared steps of the bulletin and notices dialogs.
#include "shell/notice_dialog_util.h"

#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "res/resource.h"
#include "uikit/skin_app_state.h"

// NULL when there is no client context, no account, or no open database. Otherwise it points into
// the account's own messageDb.
MessageLogDb* NoticeDatabase(void)
{
    if (g_clientContext == NULL || g_clientContext->account == NULL)
        return NULL;
    MessageLogDb* database = &g_clientContext->account->messageDb;
    return database->db != NULL ? database : NULL;
}

// The size is set before CenterWindow so centring uses the final size. The large icon loads at its
// default size and the small one at the system's small-icon metrics. The minimum track size is set
// after Attach.
void InitNoticeWindow(CDialog* dialog, CSkinDlg* skin, LPCWSTR title, int minWidth, int minHeight)
{
    dialog->SetWindowPos((HWND)NULL, 0, 0, NOTICE_WINDOW_WIDTH, NOTICE_WINDOW_HEIGHT,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog->CenterWindow();
    HINSTANCE resources = AfxGetResourceHandle();
    HICON big = (HICON)::LoadImageW(resources, MAKEINTRESOURCEW(IDI_VANTRI), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
    HICON small = (HICON)::LoadImageW(resources, MAKEINTRESOURCEW(IDI_VANTRI), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0);
    dialog->SetIcon(big, TRUE);
    dialog->SetIcon(small, FALSE);
    dialog->SetWindowText(title);
    skin->Attach(dialog, FALSE, TRUE, TRUE);
    skin->m_minTrackWidth = minWidth;
    skin->m_minTrackHeight = minHeight;
    skin->SetTitle(title);
}

// A 61 by 23 image button with four state images.
void AddNoticeButton(CSkinDlg* skin, int id, int x, int y, LPCWSTR caption)
{
    skin->AddImageButton(id, x, y, 61, 23, L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                         L"ChatDlgSkin\\Down.png", L"ChatDlgSkin\\Disable.png", caption, 16, 6);
}

// Draws two stacked one-pixel lines at top and top + 1.
void AddBandLines(CSkinDlg* skin, int top)
{
    skin->AddLine(1, 1, top, -1, top + 1, 93, TRUE, FALSE, FALSE);
    skin->AddLine(1, 1, top + 1, -1, top + 2, 96, TRUE, FALSE, FALSE);
}

// Each row's item data is a malloc'd copy owned by the list. The old copy is freed before the new
// one is stored, and NULL text stores NULL.
void SetRowText(CListCtrl* list, int row, const char* text)
{
    char* copy = text != NULL ? _strdup(text) : NULL;
    free((char*)list->GetItemData(row));
    if (!list->SetItemData(row, (DWORD_PTR)copy))
        free(copy);
}

// The pointer stays owned by the row and lasts until the next SetRowText or DeleteRowsAndData on
// it.
const char* RowText(const CListCtrl* list, int row)
{
    return (const char*)list->GetItemData(row);
}

// Row copies are freed and zeroed before DeleteAllItems, so no row keeps a freed pointer. A list
// with no window is left alone.
void DeleteRowsAndData(CListCtrl* list)
{
    if (list->m_hWnd == NULL)
        return;
    int count = list->GetItemCount();
    for (int row = 0; row < count; row++) {
        free((char*)list->GetItemData(row));
        list->SetItemData(row, 0);
    }
    list->DeleteAllItems();
}

BOOL IsRowChecked(const CListCtrl* list, int row)
{
    return ListView_GetCheckState(list->m_hWnd, row) ? TRUE : FALSE;
}

void SetRowChecked(CListCtrl* list, int row, BOOL checked)
{
    ListView_SetCheckState(list->m_hWnd, row, checked);
}

// m_closing is set before DestroyWindow. The caller's reference is cleared only while it still
// points to this dialog, so a newer dialog stored there survives.
void CloseNoticeDialog(CDialog* dialog, CSkinDlg* skin, CDialog** reference)
{
    skin->m_closing = 1;
    ReturnAppMainWindow(dialog->m_hWnd);
    if (reference != NULL && *reference == dialog)
        *reference = NULL;
    dialog->DestroyWindow();
}
