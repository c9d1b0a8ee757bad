// The main window's contact commands that open the contact dialogs: a chat
// for a search result.
#include <stdlib.h>

#include "engine/engine_ui.h"
#include "shell/chat_directory.h"
#include "shell/main_dlg.h"

LRESULT CMAINDlg::OnSearchOpen(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    char* jid = (char*)lParam;
    ChatFor(jid, CHAT_FOR_USER);
    free(jid);
    return 0;
}
