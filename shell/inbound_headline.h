// A headline as the main window receives it from the engine's dispatcher
// threads (WM_IM_HEADLINE): the row it leaves in the message database (a
// headline or a bulletin) and what the main window shows of it (a notifier,
// the HTML notifier, the bulletin pane). A plain function over the account
// and its database; the main window's handler (main_inbound.cpp) calls it
// and does only the showing. UI thread.
#ifndef VANTRI_SHELL_INBOUND_HEADLINE_H
#define VANTRI_SHELL_INBOUND_HEADLINE_H

struct Account;
struct MessageRecord;

// The mail system's own sender of "mail" and "approve" headline rows.
#define HEADLINE_MAIL_SYSTEM_SENDER "postmaster@mailsystem"

// What the main window shows of a headline.
enum InboundHeadlineShow {
    HEADLINE_SHOW_NOTIFIER = 1, // ShowNotifier(notifierKind, url, sender, body)
    HEADLINE_SHOW_MAIL,         // the new-mail notifier (kind 2) with the address; the mail check runs again
    HEADLINE_SHOW_APPROVAL,     // the approval notifier (kind 3) once the webmail key is fetched
    HEADLINE_SHOW_HTML_URL,     // the HTML notifier at url
    HEADLINE_SHOW_HTML_TEXT,    // the HTML notifier with the body as HTML
    HEADLINE_SHOW_BULLETIN      // the bulletin pane shows bulletinId (when it was stored)
};

// The decision for one headline. Texts are heap copies freed by
// InboundHeadlineClear.
struct InboundHeadline {
    int show;         // InboundHeadlineShow
    int notifierKind; // SHOW_NOTIFIER: 0 with a url ("提示" with its link), 4 without
    char* url;        // the expanded url; for mail and approval the webmail address (NULL without a host)
    char* bulletinId; // SHOW_BULLETIN: the new bulletin's id, NULL when it was not stored
    int stored;       // the insert's MESSAGE_DB_* code, -1 when no row is written
};

// Stores record's row in account's database by its subtype (time now, a new
// stanza id): "mail" and "approve" as headlines of the mail-system sender
// with the webmail address of the mail (host, port, path prefix, the own
// node and domain, mbtype and msgid, percent-encoded); "showbrowser" stores
// nothing; "htmlheadline" a headline of the sender; "bulletin" and
// "urlbulletin" a bulletin (the record's time as send time, the expanded
// url, the subtype as tparam1); anything else a "headline" row with the url
// as its parameter. Logs the headline. A text that cannot be made stays
// NULL (the row or notice goes without it). The record stays the caller's.
void InboundHeadlineStore(const MessageRecord* record, Account* account, InboundHeadline* headline);

// Frees headline's texts.
void InboundHeadlineClear(InboundHeadline* headline);

// The webmail address of a mail headline (values percent-encoded); NULL
// without a webmail host or parsed jid. New heap text the caller frees.
char* InboundMailAddress(const MessageRecord* record, const Account* account);

#endif
