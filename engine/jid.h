// Jid parsing: splits "node@domain/resource" into its parts.
// Used everywhere a jid is compared or a bare jid is needed (account, stores,
// folders, stanza readers). Stateless; safe on any thread.
#ifndef VANTRI_ENGINE_JID_H
#define VANTRI_ENGINE_JID_H

// A parsed jid. Every text is a heap copy owned by the record.
struct JidParts {
    char* bareJid;  // text before "/" (the whole text when there is no "/")
    char* resource; // text after "/", NULL when there is none
    char* node;     // text before "@" of the bare jid, NULL when there is no "@"
    char* domain;   // text after "@", or the whole bare jid when there is no "@"
};

// Parses text into a new JidParts. NULL for a NULL text; NULL and ERR_MEMORY
// recorded when allocation fails. Free with JidPartsFree.
JidParts* JidParse(const char* text);

// True when text can name a folder below the per-user folders: not empty, not
// "." or "..", and free of path separators, drive colons, the characters
// Windows refuses in file names and control characters. Jids come from the
// server and from the logon and become folder names; anything else could reach
// outside the user's folders.
bool JidIsSafeFolderName(const char* text);

// Frees the record and its texts; NULL is ignored.
void JidPartsFree(JidParts* parts);

// A heap copy of jid without its "/resource" (the whole text when it has
// none). NULL for a NULL jid; NULL and ERR_MEMORY recorded when memory is
// short. The caller frees it.
char* JidBareCopy(const char* jid);

#endif
