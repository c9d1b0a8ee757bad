// Helpers shared by the stanza builders (stanza_builders.cpp, iq_builders.cpp):
// the quit test, queueing a built text, the account, and the escaping of the
// values placed into a stanza. Internal to the builders.
#ifndef VANTRI_ENGINE_STANZA_BUILDER_UTIL_H
#define VANTRI_ENGINE_STANZA_BUILDER_UTIL_H

struct Account;

// true while the process is quitting: builders then build and queue nothing.
bool BuilderQuitting(void);

// Queues text (unless quitting) and frees it; NULL is ignored.
void BuilderQueue(char* text);

// The ClientContext's account, or NULL.
const Account* BuilderAccount(void);

// New heap text: value XML-escaped ("&", ">", "<", double quote; with
// apostrophes also "'" for values in single-quoted attributes); an empty text
// for NULL. NULL with ERR_MEMORY.
char* BuilderEscape(const char* value, bool apostrophes);

// Escaped copies of up to four values; ok is false when one could not be made.
// Index them with v[0]..v[3]; freed when the object goes out of scope.
struct EscapedValues {
    char* values[4];
    bool ok;
    EscapedValues(const char* a, const char* b = 0, const char* c = 0, const char* d = 0);
    ~EscapedValues();
    const char* operator[](int i) const { return values[i]; }
};

#endif
