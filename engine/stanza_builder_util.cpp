// Helpers shared by the stanza builders: quit test, queueing, the account and
// value escaping. Called on whatever thread runs a builder.
#include "engine/stanza_builder_util.h"

#include <stdlib.h>
#include <string.h>
#include "engine/client_context.h"
#include "engine/send_queue.h"
#include "foundation/quit_flag.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

bool BuilderQuitting(void)
{
    return QuitFlag != 0;
}

// text is freed whether or not it was queued; the send queue holds its own copy, so the caller's
// buffer is not used afterwards.
void BuilderQueue(char* text)
{
    if (text) XMPPSendRaw(text);
    free(text);
}

const Account* BuilderAccount(void)
{
    return g_clientContext ? g_clientContext->account : NULL;
}

char* BuilderEscape(const char* value, bool apostrophes)
{
    char* escaped = XmlEscape(value ? value : "");
    // XmlEscape's result is returned as it is when no apostrophe escaping is asked for or needed;
    // if StrReplaceAll fails, NULL is returned and escaped is still freed.
    if (!escaped || !apostrophes || !strchr(escaped, '\'')) return escaped;
    char* replaced = StrReplaceAll(escaped, "'", "&apos;");
    free(escaped);
    return replaced;
}

EscapedValues::EscapedValues(const char* a, const char* b, const char* c, const char* d)
{
    const char* given[4] = {a, b, c, d};
    ok = true;
    // All four slots are always filled, with NULL inputs turned into empty texts, so the
    // destructor can free every slot; ok is false if any escape failed.
    for (int i = 0; i < 4; i++) {
        values[i] = BuilderEscape(given[i], false);
        if (!values[i]) ok = false;
    }
}

EscapedValues::~EscapedValues()
{
    for (int i = 0; i < 4; i++) free(values[i]);
}
