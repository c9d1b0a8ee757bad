// The own status text's commit (see own_status_text.h).
#include "shell/own_status_text.h"

#include <stdlib.h>

#include "classlib/text.h"
#include "engine/account.h"
#include "engine/own_presence.h"
#include "engine/user_settings.h"
#include "foundation/charset.h"

bool OwnStatusTextStore(Account* account, const wchar_t* text)
{
    if (text == NULL || account == NULL || account->settings == NULL)
        return false;
    char* gbk = CString(text).DupGbk();
    // The text goes through GBK on its way to UTF-8; the GBK copy is freed right after.
    char* utf8 = gbk != NULL ? GbkToUtf8(gbk) : NULL;
    free(gbk);
    // calloc(1, 1) yields a heap "" so the settings always own a text they can free later.
    char* stored = utf8 != NULL ? utf8 : (char*)calloc(1, 1); // no converter: the empty text
    // The old text is freed before it is replaced; the settings are saved before the presence goes
    // out.
    free(account->settings->statusText);
    account->settings->statusText = stored;
    UserSettingsSave(account->settings);
    XMPPSendOwnPresence();
    return true;
}
