// The main window's contact commands that open the contact dialogs: a chat
// for a search result.
#include <stdlib.h>

#include "engine/engine_ui.h"
#include "engine/roster_store.h"
#include "shell/main_dlg.h"

LRESULT CMAINDlg::OnSearchOpen(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    char* jid = (char*)lParam;
    if (jid == NULL)
        return 0;
    RosterContact* contact = RosterFindByJid(jid);
    OpenChat(jid, this, contact != NULL ? contact->groupPath : NULL, contact != NULL ? contact->name : NULL, FALSE,
             NULL, TRUE);
    free(jid);
    return 0;
}
