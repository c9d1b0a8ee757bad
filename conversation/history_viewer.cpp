/*
 * history_viewer.cpp - opening and closing the one history viewer.
 */
#include "conversation/history_viewer.h"

#include "conversation/message_manager.h"
#include "uikit/skin_app_state.h"

BOOL ShowMessageManager(const char* jid, BOOL loadOnlyWhenCreated)
{
    BOOL created = FALSE;
    if (HistoryViewerWindow == NULL) {
        CMessageManager* viewer = new CMessageManager(GetSkinMainDialog());
        // When Create fails after a window was made, the window exists and is not deleted here.
        if (!viewer->Create(IDD_MESSAGE_MANAGER, NULL)) {
            // No window was made, so nothing will delete it.
            if (viewer->m_hWnd == NULL)
                delete viewer;
            return FALSE;
        }
        // The viewer becomes the shared one only after Create succeeds, so a failed attempt leaves
        // later calls free to retry.
        HistoryViewerWindow = viewer;
        created = TRUE;
    }
    CMessageManager* viewer = HistoryViewerWindow;
    viewer->ShowWindow(SW_SHOW);
    // SW_SHOW alone leaves a minimized window minimized, hence the restore.
    if (viewer->IsIconic())
        viewer->ShowWindow(SW_RESTORE);
    viewer->SetForegroundWindow();
    if (jid != NULL && (created || !loadOnlyWhenCreated))
        viewer->ShowHistory(jid);
    return TRUE;
}

void CloseMessageManager(void)
{
    if (HistoryViewerWindow != NULL)
        HistoryViewerWindow->SendMessage(SKIN_ID_CLOSE, 0, 0);
}
