// The online notice's rule and text (see online_notice.h).
#include "shell/online_notice.h"

#include "engine/account.h"
#include "foundation/foundation.h"

// " 上线了" in GBK.
static const char kOnlineSuffix[] = " \xc9\xcf\xcf\xdf\xc1\xcb";

bool OnlineNoticeDue(int stateBefore, bool seenBefore, int stateNow, bool loginFlag, bool settingOn)
{
    bool shownOffline = stateBefore == ACCOUNT_STATUS_OFFLINE || stateBefore == ACCOUNT_STATUS_INVISIBLE;
    // Example: state 3, then 2, seen before, no login flag, setting on: true. State 2, then 2
    // (only the status text changed): false.
    return stateNow == ACCOUNT_STATUS_ONLINE && shownOffline && seenBefore && !loginFlag && settingOn;
}

char* OnlineNoticeText(const char* bareJid)
{
    if (bareJid == NULL)
        return NULL;
    return StrPrintf("%s%s", bareJid, kOnlineSuffix);
}
