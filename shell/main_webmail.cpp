// The main window's webmail (see main_dlg.h): the receiver that brings the
// webmail threads' new-mail count and folders here as posted messages, the
// mailbox button's count and shifts, and the folders under "我的邮箱".
// The receiver's functions run on the webmail threads and only post; the
// rest runs on the UI thread.
#include "shell/main_dlg.h"

#include <stdlib.h>

#include "engine/engine_ui.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "shell/shell_messages.h"
#include "uikit/skin_control_base.h"
#include "shell/webmail_key_task.h"
#include "uikit/taskbar_notifier.h"

int MailCountExtraDigits(int count)
{
    if (count < 10 || count > 999999)
        return 0;
    int digits = 0;
    for (int n = count; n >= 10; n /= 10)
        digits++;
    return digits;
}

// Webmail thread: the count to the window (user).
static void PostMailCount(void* user, int count)
{
    ::PostMessageW((HWND)user, WM_SHELL_MAIL_COUNT, (WPARAM)count, 0);
}

// Webmail thread: a copy of the folder to the window, which frees it (the
// thread frees its own list after the call).
static void PostMailFolder(void* user, const WebmailFolder* folder)
{
    WebmailFolder* copy = WebmailFolderCopy(folder);
    if (copy != NULL && !::PostMessageW((HWND)user, WM_SHELL_MAIL_FOLDER, 0, (LPARAM)copy))
        WebmailFolderFree(copy);
}

// A mail notice's mail was opened: the count may have changed.
static void CheckMailAgain(void)
{
    WebmailStartNewMailCheck();
}

void CMAINDlg::StartWebmail()
{
    WebmailReceiver receiver = {PostMailCount, PostMailFolder, (void*)m_hWnd};
    WebmailSetReceiver(&receiver);
    CTaskbarNotifier::SetMailOpenedHook(CheckMailAgain);
    CTaskbarNotifier::SetWebmailLinkOpener(WebmailOpenLinkLater);
    WebmailStartNewMailCheck();
    HANDLE folders = SysStartThread(WebmailFolderListThread, NULL);
    if (folders != NULL)
        ::CloseHandle(folders);
}

void CMAINDlg::StopWebmail()
{
    CTaskbarNotifier::SetMailOpenedHook(NULL);
    CTaskbarNotifier::SetWebmailLinkOpener(NULL);
    WebmailSetReceiver(NULL);
}

LRESULT CMAINDlg::OnMailCount(WPARAM wParam, LPARAM)
{
    SetNewMailCount((int)wParam);
    return 0;
}

LRESULT CMAINDlg::OnMailFolder(WPARAM, LPARAM lParam)
{
    WebmailFolder* folder = (WebmailFolder*)lParam;
    if (folder != NULL)
        AddMailFolder(folder->folderName, folder->folderDesc);
    WebmailFolderFree(folder);
    return 0;
}

void CMAINDlg::SetNewMailCount(int count)
{
    CControlBase* mailbox = m_skin.FindButton(IDC_MAIN_MAILBOX);
    if (mailbox == NULL)
        return;
    int d = MailCountExtraDigits(count);
    mailbox->m_caption.Format(L"(%d)", count);
    mailbox->m_given.left = 33;
    mailbox->m_given.right = 75 + 7 * d;
    static const int kAfter[3] = {IDC_MAIN_NOTICES, IDC_MAIN_ADD_FRIEND, IDC_MAIN_HELP};
    m_mailButtonX[0] = mailbox->m_given.left;
    for (int i = 0; i < 3; i++) {
        CControlBase* button = m_skin.FindButton(kAfter[i]);
        if (button == NULL)
            continue;
        button->m_given.left = 74 + 24 * i + 7 * d;
        button->m_given.right = button->m_given.left + 24;
        m_mailButtonX[i + 1] = button->m_given.left;
    }
    CRect client;
    GetClientRect(&client);
    for (CControlBase* element : m_skin.ClickableElements())
        element->Resolve(client.Width(), client.Height());
    CRect top(0, 0, client.Width(), 97);
    InvalidateRect(&top, FALSE);
    // The count in the log: support reads what the user saw from there.
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_MAIL_COUNT, "new mail count %d", count);
}

void CMAINDlg::AddMailFolder(const char* name, const char* description)
{
    if (m_mailTree.m_hWnd == NULL || m_mailRoot == NULL || name == NULL || name[0] == 0)
        return;
    CString text = description != NULL && description[0] != 0 ? CString::FromGbk(description)
                                                                 : CString::FromUtf8(name);
    m_mailTree.AddItem(text, m_mailRoot, name, NULL, NULL, TRUE, 0);
    m_mailTree.Expand(m_mailRoot, TVE_EXPAND);
}
