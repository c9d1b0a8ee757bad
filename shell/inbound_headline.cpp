// Storing a received headline and choosing its notice (inbound_headline.h).
#include "shell/inbound_headline.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/engine_ui.h"
#include "engine/jid.h"
#include "engine/message_db.h"
#include "engine/stanza_id.h"
#include "engine/stanza_records.h"
#include "engine/webmail.h"
#include "foundation/foundation.h"
#include "shell/inbound_message.h"

// Turns a received headline into stored rows and a notice choice. InboundHeadlineStore picks the
// notice kind by subtype, builds its URL (a webmail link from InboundMailAddress, or an expanded
// template), and stores the record as a headline or a bulletin. InboundHeadlineClear frees what it
// allocated. InboundMailAddress URL-encodes the account's node and domain and the record's mbtype
// and msgid into a webmail login link. It returns NULL when the server or the jid parts are
// missing or when any encoding fails.
char* InboundMailAddress(const MessageRecord* record, const Account* account)
{
    if (account->webmailServer == NULL || account->jidParts == NULL)
        return NULL;
    char* node = WebmailUrlEncode(account->jidParts->node != NULL ? account->jidParts->node : "");
    char* domain = WebmailUrlEncode(account->jidParts->domain != NULL ? account->jidParts->domain : "");
    char* mbtype = WebmailUrlEncode(record->mbtype != NULL ? record->mbtype : "");
    char* msgid = WebmailUrlEncode(record->msgid != NULL ? record->msgid : "");
    char* address = NULL;
    if (node != NULL && domain != NULL && mbtype != NULL && msgid != NULL) {
        bool hasScheme = _strnicmp(account->webmailServer, "http", 4) == 0;
        address = StrPrintf("%s%s:%d%s/mailmain?type=login&uid=%s&domain=%s&mbtype=%s&msgid=%s"
                            "&loginclass=corvel.customer.viewmsg.LoginViewMsg&style=enterprise&md5sid=",
                            hasScheme ? "" : "http://", account->webmailServer, account->webmailPort,
                            account->webmailPathPrefix != NULL ? account->webmailPathPrefix : "", node, domain, mbtype,
                            msgid);
    }
    free(node);
    free(domain);
    free(mbtype);
    free(msgid);
    return address;
}

static int StoreHeadline(Account* account, const char* from, const char* subtype, const MessageRecord* record,
                         const char* param)
{
    // Every stored headline gets a fresh stanza id and the current time. The caller receives
    // HeadlineInsert's result code.
    char* id = StanzaId();
    int result = HeadlineInsert(&account->messageDb, id, from, subtype, record->mbtype, record->msgid, record->body,
                                param, (int)time(NULL));
    free(id);
    return result;
}

static void StoreBulletin(const MessageRecord* record, const char* subtype, Account* account, InboundHeadline* headline)
{
    char* id = StanzaId();
    // The expanded URL stays in headline->url even when the insert fails, and InboundHeadlineClear
    // frees it.
    headline->url = ExpandUrlTemplate(record->url);
    headline->stored = BulletinInsert(&account->messageDb, id, record->from, record->time, record->subject,
                                      record->body, headline->url, subtype, (int)time(NULL));
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND, "bulletin %s stored",
             id != NULL ? id : "");
    // Only on MESSAGE_DB_OK does the id's ownership pass to headline->bulletinId.
    if (headline->stored == MESSAGE_DB_OK)
        headline->bulletinId = id;
    else
        free(id);
}

void InboundHeadlineStore(const MessageRecord* record, Account* account, InboundHeadline* headline)
{
    memset(headline, 0, sizeof(*headline));
    // -1 marks "not stored". The showbrowser branch keeps it, because that branch stores nothing.
    headline->stored = -1;
    // A missing subtype is treated as empty and falls through to the notifier branch.
    const char* subtype = record->subtype != NULL ? record->subtype : "";
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND, "headline %s from %s", subtype,
             record->from != NULL ? record->from : "");
    bool mail = strcmp(subtype, "mail") == 0;
    if (mail || strcmp(subtype, "approve") == 0) {
        headline->show = mail ? HEADLINE_SHOW_MAIL : HEADLINE_SHOW_APPROVAL;
        headline->url = InboundMailAddress(record, account);
        // Mail and approval headlines are stored under HEADLINE_MAIL_SYSTEM_SENDER rather than the
        // record's sender.
        headline->stored = StoreHeadline(account, HEADLINE_MAIL_SYSTEM_SENDER, subtype, record, NULL);
    } else if (strcmp(subtype, "showbrowser") == 0) {
        headline->show = HEADLINE_SHOW_HTML_URL;
        headline->url = ExpandUrlTemplate(record->url);
    } else if (strcmp(subtype, "htmlheadline") == 0) {
        headline->show = HEADLINE_SHOW_HTML_TEXT;
        headline->stored = StoreHeadline(account, record->from, "htmlheadline", record, NULL);
    } else if (strcmp(subtype, "bulletin") == 0 || strcmp(subtype, "urlbulletin") == 0) {
        headline->show = HEADLINE_SHOW_BULLETIN;
        StoreBulletin(record, subtype, account, headline);
    } else {
        headline->show = HEADLINE_SHOW_NOTIFIER;
        headline->url = record->url != NULL && record->url[0] != 0 ? ExpandUrlTemplate(record->url) : NULL;
        // notifierKind is 0 when an expanded URL exists and 4 otherwise. The stored param is the
        // unexpanded record URL.
        headline->notifierKind = headline->url != NULL ? 0 : 4;
        headline->stored = StoreHeadline(account, record->from, "headline", record, record->url);
    }
}

void InboundHeadlineClear(InboundHeadline* headline)
{
    free(headline->url);
    free(headline->bulletinId);
    // The fields are zeroed after freeing, so a second call frees nothing.
    memset(headline, 0, sizeof(*headline));
}
