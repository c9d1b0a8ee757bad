// Texts of the notices list's rows.
#include "shell/notice_rows.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "foundation/foundation.h"

const wchar_t* NoticeTypeText(const char* subtype)
{
    // These are exact, case-sensitive matches, so "Mail" falls through to "提示".
    if (subtype != NULL && strcmp(subtype, "mail") == 0)
        return L"邮件";
    if (subtype != NULL && strcmp(subtype, "approve") == 0)
        return L"待审核邮件";
    return L"提示";
}

static const char* OrEmpty(const char* text) { return text != NULL ? text : ""; }

char* NoticeItemData(const char* sno, const char* subtype, const char* mbtype, const char* msgid,
                     const char* param1)
{
    // The kind is the subtype as written, only ever "mail" or "approve". Example: sno "7", mbtype
    // "a", msgid "b" gives "mail|7|a|b".
    if (subtype != NULL && (strcmp(subtype, "mail") == 0 || strcmp(subtype, "approve") == 0))
        return StrPrintf("%s|%s|%s|%s", subtype, OrEmpty(sno), OrEmpty(mbtype), OrEmpty(msgid));
    // Any spelling of htmlheadline is normalised to lower case. Every other subtype, including
    // NULL, becomes "headline".
    const char* kind = subtype != NULL && StrICompare(subtype, "htmlheadline") == 0 ? "htmlheadline" : "headline";
    return StrPrintf("%s|%s|%s", kind, OrEmpty(sno), OrEmpty(param1));
}

void FormatNoticeTime(long long seconds, wchar_t* out, int outChars)
{
    if (out == NULL || outChars <= 0)
        return;
    // The output is emptied first, so a time that fails to convert leaves an empty text.
    out[0] = 0;
    __time64_t value = (__time64_t)seconds;
    struct tm local;
    if (_localtime64_s(&local, &value) != 0)
        return;
    // tm_year counts from 1900 and tm_mon from 0. Fields are not padded, so 9:05:07 shows as
    // 9:5:7.
    _snwprintf(out, outChars, L"%d-%d-%d %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
               local.tm_hour, local.tm_min, local.tm_sec);
    // _snwprintf leaves the buffer unterminated when the text fills it, so the last character is
    // forced to 0.
    out[outChars - 1] = 0;
}

#define WEBMAIL_MAIL_QUERY                                                                                   \
    "/mailmain?type=login&md5sid=%s&uid=%s&domain=%s&mbtype=%s&msgid=%s"                                     \
    "&loginclass=corvel.customer.viewmsg.LoginViewMsg&style=enterprise"

char* BuildWebmailMailUrl(const char* host, const char* port, const char* prefix, const char* key,
                          const char* uid, const char* domain, const char* mbtype, const char* msgid)
{
    if (host == NULL || port == NULL || key == NULL || uid == NULL || domain == NULL || mbtype == NULL ||
        msgid == NULL)
        return NULL;
    // "https" also starts with "http", so such a host keeps its own scheme.
    const char* scheme = _strnicmp(host, "http", 4) == 0 ? "" : "http://";
    // The port follows the host after a colon, then the prefix (empty for NULL), then the query
    // with key, uid, domain, mbtype and msgid in that order.
    return StrPrintf("%s%s:%s%s" WEBMAIL_MAIL_QUERY, scheme, host, port, OrEmpty(prefix), key, uid, domain, mbtype,
                     msgid);
}
#undef WEBMAIL_MAIL_QUERY
