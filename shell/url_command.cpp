// The client's own URL scheme: parsing and the chat command (see
// url_command.h).
#include "shell/url_command.h"

#include <stdlib.h>
#include <string.h>

#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "shell/chat_directory.h"
#include "shell/main_dlg.h"

static const char kScheme[] = "vantri://";

void FreeUrlParam(void* param)
{
    UrlParam* pair = (UrlParam*)param;
    if (pair == NULL)
        return;
    free(pair->key);
    free(pair->value);
    free(pair);
}

void FreeUrlCommand(UrlCommand* command)
{
    if (command == NULL)
        return;
    free(command->command);
    ListFree(command->params, FreeUrlParam);
    free(command);
}

// Appends key=value to command's parameters. 0, or ERR_MEMORY (recorded).
static int AddParam(UrlCommand* command, const char* key, const char* value)
{
    int result = ERR_MEMORY;
    UrlParam* pair = (UrlParam*)SysAllocZero(sizeof(UrlParam));
    if (pair == NULL)
        goto cleanup;
    pair->key = StrDup(key);
    pair->value = StrDup(value);
    if (pair->key == NULL || pair->value == NULL)
        goto cleanup;
    {
        // ListAppend gets the head by value, so when the list was empty the new node is stored as
        // the head here.
        ListNode* node = ListAppend(command->params, pair);
        if (node == NULL)
            goto cleanup;
        if (command->params == NULL)
            command->params = node;
    }
    // The list now owns the pair; clearing it keeps the cleanup from freeing it.
    pair = NULL;
    result = 0;
cleanup:
    FreeUrlParam(pair);
    if (result != 0)
        SetError(result, NULL);
    return result;
}

UrlCommand* ParseSchemeUrl(char* text)
{
    UrlCommand* command = NULL;
    char* rest = NULL;
    char* slash = NULL;
    char* query = NULL;
    bool failed = true;
    // A NULL text or another scheme returns NULL without recording an error; only allocation
    // failures reach the cleanup.
    if (text == NULL || strncmp(text, kScheme, sizeof(kScheme) - 1) != 0)
        return NULL;
    command = (UrlCommand*)SysAllocZero(sizeof(UrlCommand));
    if (command == NULL)
        goto cleanup;
    rest = text + sizeof(kScheme) - 1;
    slash = strchr(rest, '/');
    if (slash != NULL) {
        *slash = 0;
        query = strchr(slash + 1, '?');
    }
    command->command = StrDup(rest);
    if (command->command == NULL)
        goto cleanup;
    if (query != NULL) {
        char* part = query + 1;
        while (part != NULL) {
            char* next = strchr(part, '&');
            // Cuts the part at the "&" and moves next past it; the last part has none, which ends
            // the loop.
            if (next != NULL)
                *next++ = 0;
            char* equals = strchr(part, '=');
            if (equals != NULL) {
                *equals = 0;
                if (AddParam(command, part, equals + 1) != 0)
                    goto cleanup;
            }
            part = next;
        }
    }
    failed = false;
cleanup:
    if (failed) {
        FreeUrlCommand(command);
        command = NULL;
        SetError(ERR_MEMORY, NULL);
    }
    return command;
}

char* SchemeUrlGetJid(const UrlCommand* command)
{
    if (command == NULL)
        return NULL;
    for (ListNode* node = command->params; node != NULL; node = node->next) {
        UrlParam* pair = (UrlParam*)node->value;
        if (pair != NULL && StrICompare(pair->key, "jid") == 0)
            return StrDup(pair->value);
    }
    return NULL;
}

RosterContact* UrlCommandChatContact(const UrlCommand* command)
{
    if (command == NULL || command->command == NULL || StrICompare(command->command, "chat") != 0)
        return NULL;
    char* jid = SchemeUrlGetJid(command);
    if (jid == NULL)
        return NULL;
    RosterContact* contact = RosterFindByJid(jid);
    // Only the jid copy is freed; the contact stays owned by the store.
    free(jid);
    return contact;
}

int RunUrlCommand(UrlCommand* command)
{
    RosterContact* contact = UrlCommandChatContact(command);
    if (contact == NULL || g_clientContext == NULL)
        return 0;
    // The contact's jid goes to ChatFor with CHAT_FOR_LINK; without a main window the call is
    // skipped and 0 is still returned.
    CMAINDlg* mainWindow = MainDlgOf(g_clientContext->mainWindow);
    if (mainWindow != NULL)
        mainWindow->ChatFor(contact->jid, CHAT_FOR_LINK);
    return 0;
}
