// The texts of the notices list's rows: the type shown for a headline's
// subtype, the row's item data, the time as shown, and the address of a mail
// notice in the webmail. Plain functions; texts are GBK.
#ifndef VANTRI_SHELL_NOTICE_ROWS_H
#define VANTRI_SHELL_NOTICE_ROWS_H

#include <windows.h>

// "邮件" for exactly "mail", "待审核邮件" for exactly "approve", else "提示".
const wchar_t* NoticeTypeText(const char* subtype);

// New heap text: "mail|sno|mbtype|msgid" or "approve|..." (same exact
// subtypes), "htmlheadline|sno|param1" for "htmlheadline" in any case, else
// "headline|sno|param1". NULL values print as empty. The caller frees it.
char* NoticeItemData(const char* sno, const char* subtype, const char* mbtype, const char* msgid,
                     const char* param1);

// Local time of seconds since 1970 as "year-month-day hour:minute:second"
// without leading zeros; empty for a time the runtime cannot convert.
void FormatNoticeTime(long long seconds, wchar_t* out, int outChars);

// New heap text: the webmail address that opens one mail after a
// single-sign-on with key; a host starting "http" (any case) keeps its own
// scheme, otherwise "http://" goes before it; prefix may be NULL or empty.
// NULL when an argument other than prefix is NULL. The caller frees it.
char* BuildWebmailMailUrl(const char* host, const char* port, const char* prefix, const char* key,
                          const char* uid, const char* domain, const char* mbtype, const char* msgid);

#endif
