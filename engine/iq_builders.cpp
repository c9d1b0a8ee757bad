// The builders of iq requests sent after login: user configuration, vCards,
// the server's module list, the photo upload, the department directory, group users, roster changes and
// the roster refresh with its event callback. Each registers an IqRequest of
// its kind (whose id goes into the stanza) before the text is queued.
// Called from the UI, receive and timer threads.
#include "engine/stanza_builders.h"
#include "engine/stanza_builder_util.h"

#include <stdlib.h>
#include "engine/account.h"
#include "engine/send_queue.h"
#include "engine/window_messages.h"
#include "foundation/charset.h"
#include "foundation/strings.h"

// A get from the account text with an empty query of namespace ns,
// registered as kind with callback and userData.
static int RequestOwnQuery(int kind, const char* ns, IqRequestCallback callback, void* userData)
{
    const Account* account = BuilderAccount();
    if (BuilderQuitting() || !account) return 0;
    EscapedValues v(account->jid);
    IqRequest* request = v.ok ? XMPPNewRequest(kind, callback, userData) : NULL;
    if (request)
        BuilderQueue(StrPrintf("<iq type=\"get\" id=\"%s\" from=\"%s\"><query xmlns=\"%s\"/></iq>", request->idText,
                               v[0], ns));
    return 0;
}

int XMPPRequestUserConfig(void)
{
    return RequestOwnQuery(IQ_USER_CONFIG, "vt:iq:userconfig", NULL, NULL);
}

int XMPPRequestVCard(const char* contactJid, IqRequestCallback callback, void* userData)
{
    const Account* account = BuilderAccount();
    if (BuilderQuitting() || !account) return 0;
    EscapedValues v(account->jid, contactJid);
    IqRequest* request = v.ok ? XMPPNewRequest(IQ_VCARD_GET, callback, userData) : NULL;
    if (!request) return 0;
    if (contactJid)
        BuilderQueue(StrPrintf("<iq type=\"get\" id=\"%s\" from=\"%s\" to=\"%s\"><vCard xmlns=\"vcard-temp\"/></iq>",
                               request->idText, v[0], v[1]));
    else
        BuilderQueue(StrPrintf("<iq type=\"get\" id=\"%s\" from=\"%s\"><vCard xmlns=\"vcard-temp\"/></iq>",
                               request->idText, v[0]));
    return 0;
}

int XMPPRequestModuleList(IqRequestCallback callback, void* userData)
{
    return RequestOwnQuery(IQ_MODULE_LIST, "vt:iq:module", callback, userData);
}

int XMPPSetVCardPhoto(const char* mimeType, const char* base64Image)
{
    const Account* account = BuilderAccount();
    if (BuilderQuitting() || !account) return 0;
    EscapedValues v(account->jid, mimeType, base64Image);
    IqRequest* request = v.ok ? XMPPNewRequest(IQ_VCARD_SET, NULL, NULL) : NULL;
    if (request)
        BuilderQueue(StrPrintf("<iq type=\"set\" id=\"%s\" from=\"%s\"><vCard xmlns=\"vcard-temp\"><PHOTO><TYPE>%s</TYPE>"
                               "<BINVAL>%s</BINVAL></PHOTO></vCard></iq>",
                               request->idText, v[0], v[1], v[2]));
    return 0;
}

// A get request of kind with an empty query of namespace ns.
static int RequestQuery(int kind, const char* ns)
{
    if (BuilderQuitting()) return 0;
    IqRequest* request = XMPPNewRequest(kind, NULL, NULL);
    if (request)
        BuilderQueue(StrPrintf("<iq type=\"get\" id=\"%s\"><query xmlns=\"%s\"/></iq>", request->idText, ns));
    return 0;
}

int XMPPRequestAllGroups(void)
{
    return RequestQuery(IQ_ALL_GROUPS, "vt:iq:allgroup");
}

int XMPPRequestGroupUsers(const char* groupFullName, XMPPEventCallback callback, void* userData)
{
    if (BuilderQuitting()) return 0;
    char* nameUtf8 = GbkToUtf8(groupFullName);
    if (!nameUtf8) return 0; // not GBK: nothing is sent
    EscapedValues v(nameUtf8);
    free(nameUtf8);
    if (!v.ok) return 0;
    XMPPSetCallback(callback, userData, XMPP_EV_GROUP_USERS);
    IqRequest* request = XMPPNewRequest(IQ_GROUP_USERS, NULL, NULL);
    if (request)
        BuilderQueue(StrPrintf("<iq type=\"get\" id=\"%s\"><query xmlns=\"vt:iq:groupusers\" groupfullname=\"%s\"/></iq>",
                               request->idText, v[0]));
    return 0;
}

// Roster change of kind in namespace ns with one item per jid of the list.
static int RosterChange(int kind, const char* ns, const char* jidList)
{
    if (BuilderQuitting()) return 0;
    char** jids = StrSplit(jidList ? jidList : "", ";");
    if (!jids) return 0;
    IqRequest* request = XMPPNewRequest(kind, NULL, NULL);
    char* text = request ? StrPrintf("<iq type=\"set\" id=\"%s\"><query xmlns=\"%s\">", request->idText, ns) : NULL;
    for (int i = 0; text && jids[i]; i++) {
        char* jid = BuilderEscape(jids[i], false);
        char* item = jid ? StrPrintf("<item jid=\"%s\"/>", jid) : NULL;
        char* longer = item ? StrAppend(text, item) : NULL;
        if (!longer) free(text);
        text = longer;
        free(item);
        free(jid);
    }
    char* closed = text ? StrAppend(text, "</query></iq>") : NULL;
    if (!closed) free(text);
    BuilderQueue(closed);
    StrSplitFree(jids);
    return 0;
}

int XMPPSetUserRoster(const char* jidList)
{
    return RosterChange(IQ_SET_USER_ROSTER, "vt:iq:setuserroster", jidList);
}

int XMPPDelUserRoster(const char* jidList)
{
    return RosterChange(IQ_DEL_USER_ROSTER, "vt:iq:deluserroster", jidList);
}

int XMPPRequestRosterRefresh(void)
{
    if (BuilderQuitting()) return 0;
    XMPPSetCallback(OnRosterRefreshed, NULL, XMPP_EV_ROSTER_REFRESHED);
    return RequestQuery(IQ_ROSTER_REFRESH, "jabber:iq:roster");
}

int OnRosterRefreshed(void* userData, void* argument)
{
    (void)userData;
    (void)argument;
    PostToMainWindow(WM_IM_ROSTERREFRESH, 0, 0);
    if (!BuilderQuitting()) XMPPSendRaw("<iq type=\"get\"><query xmlns=\"vt:iq:refreshrosterstate\"/></iq>");
    return 0;
}
