// Webmail client: the session key, the new-mail count and the folder list, and
// the two short worker threads that hand the last two to the main window.
// Everything here runs on worker threads; the receiver is registered by the
// main window before it starts the threads and read under its own lock.
#include "engine/webmail.h"
#include "engine/webmail_http.h"

#include <stdlib.h>
#include <string.h>

#include <exception>
#include <memory>

#include <iconv.h>
#include <json/json.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "foundation/mutex_guard.h"

// Log codes of the key steps (level 4).

// Deepest nesting of arrays and objects read from a reply: the replies nest
// three levels; the reader recurses once per level and throws beyond this.
#define WEBMAIL_JSON_MAX_NESTING 64

static WebmailReceiver g_receiver;
static SysOnceLock g_receiverLock = SYS_ONCE_LOCK_INIT;

void WebmailSetReceiver(const WebmailReceiver* receiver)
{
    SysOnceLockEnter(&g_receiverLock);
    if (receiver != NULL)
        g_receiver = *receiver;
    else
        memset(&g_receiver, 0, sizeof(g_receiver));
    SysOnceLockLeave(&g_receiverLock);
}

// A copy of the registered receiver.
static WebmailReceiver CurrentReceiver(void)
{
    SysOnceLockEnter(&g_receiverLock);
    WebmailReceiver receiver = g_receiver;
    SysOnceLockLeave(&g_receiverLock);
    return receiver;
}

static Account* WebmailAccount(void)
{
    return g_clientContext != NULL ? g_clientContext->account : NULL;
}

// prefix + "/mailmain?type=" + type + "&username=" + node + "&domain=" + domain
// (node and domain URL-encoded) + tail. NULL without a parsed jid or memory.
static char* BuildQueryPath(Account* account, const char* type, const char* tail)
{
    if (account == NULL || account->jidParts == NULL) {
        SetError(ERR_NETWORK, NULL);
        return NULL;
    }
    char* node = WebmailUrlEncode(account->jidParts->node != NULL ? account->jidParts->node : "");
    char* domain = WebmailUrlEncode(account->jidParts->domain != NULL ? account->jidParts->domain : "");
    char* path = NULL;
    if (node != NULL && domain != NULL)
        path = StrPrintf("%s/mailmain?type=%s&username=%s&domain=%s%s",
                         account->webmailPathPrefix != NULL ? account->webmailPathPrefix : "", type, node, domain,
                         tail);
    free(node);
    free(domain);
    return path;
}

char* WebmailGetMd5Sid(void)
{
    Account* account = WebmailAccount();
    char* path = BuildQueryPath(account, "getmd5sid1", "");
    if (path == NULL)
        return NULL;
    int bytesRead = 0;
    char* reply = WebmailHttpGetKeyReply(path, &bytesRead);
    free(path);
    if (reply == NULL)
        return NULL;
    if (bytesRead > WEBMAIL_KEY_REPLY_MAX) {
        SetError(WEBMAIL_ERR_REPLY, NULL);
        free(reply);
        return NULL;
    }
    char* key = NULL;
    LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_WEBMAIL_KEY_REPLY,
             "MD5Sid  sno:%s bytesRead:%d", reply, bytesRead);
    if (StrICompare(reply, "nouser") == 0) {
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_WEBMAIL_KEY_RESULT, "nouser");
        SetError(WEBMAIL_ERR_REPLY, NULL);
    } else {
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, EngineLogSession(), LOG_CODE_WEBMAIL_KEY_RESULT, "MD5Sid sno:%s",
                 reply);
        const char* password = account->password != NULL ? account->password : "";
        char passwordHex[DIGEST_HEX_SIZE] = {0};
        Md5Hex(password, (int)strlen(password), passwordHex);
        char* material = StrPrintf("%s%s", reply, passwordHex);
        if (material != NULL) {
            key = (char*)SysAllocZero(DIGEST_HEX_SIZE);
            if (key != NULL)
                Md5Hex(material, (int)strlen(material), key);
            SecureZeroMemory(material, strlen(material));
            free(material);
        }
        SecureZeroMemory(passwordHex, sizeof(passwordHex));
    }
    free(reply);
    return key;
}

// Parses a reply into root with the reader's nesting limit; false when it is
// not JSON or nests deeper. jsoncpp reports what it refuses by exceptions:
// none leaves here.
static bool ParseReply(const char* reply, Json::Value* root)
{
    try {
        Json::CharReaderBuilder builder;
        builder.settings_["collectComments"] = false;
        builder.settings_["stackLimit"] = WEBMAIL_JSON_MAX_NESTING;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        return reader->parse(reply, reply + strlen(reply), root, NULL);
    } catch (const std::exception&) {
        return false;
    }
}

// Asks the "as" query of apptype (with the key) and parses the JSON reply into
// root. false on any failure (recorded): no key, no reply, a reply that does
// not parse, nests too deep or is not an object, or an integer ret_code other
// than 0.
static bool QueryJson(const char* apptypeTail, Json::Value* root)
{
    char* key = WebmailGetMd5Sid();
    if (key == NULL)
        return false;
    char* tail = StrPrintf("&md5sid=%s%s", key, apptypeTail);
    char* path = tail != NULL ? BuildQueryPath(WebmailAccount(), "as", tail) : NULL;
    free(key);
    free(tail);
    char* reply = path != NULL ? WebmailHttpGet(path) : NULL;
    free(path);
    if (reply == NULL)
        return false;
    bool parsed = ParseReply(reply, root);
    free(reply);
    if (!parsed || !root->isObject()) {
        SetError(WEBMAIL_ERR_REPLY, NULL);
        return false;
    }
    const Json::Value& retCode = (*root)["ret_code"];
    if (retCode.isInt() && retCode.asInt() != 0) {
        SetError(WEBMAIL_ERR_REPLY, NULL);
        return false;
    }
    return true;
}

static int IntMember(const Json::Value& object, const char* name)
{
    const Json::Value& value = object[name];
    return value.isInt() ? value.asInt() : 0;
}

static char* StringMember(const Json::Value& object, const char* name)
{
    const Json::Value& value = object[name];
    return value.isString() ? StrDup(value.asCString()) : NULL;
}

int WebmailGetNewMailCount(void)
{
    try {
        Json::Value root;
        if (!QueryJson("&apptype=mail_getnewmail&mbtype=new", &root))
            return 0;
        return IntMember(root, "newmsgs");
    } catch (const std::exception&) { // a reply the JSON library refuses while it is read
        SetError(WEBMAIL_ERR_REPLY, NULL);
        return 0;
    }
}

// The folder description in GBK: a new text converted from UTF-8 into a buffer
// of twice its length; when the conversion fails, a copy of the UTF-8 text.
static char* FolderDescToGbk(const char* utf8)
{
    size_t length = strlen(utf8);
    char* out = (char*)SysAllocZero((int)(length * 2 + 1));
    if (out == NULL)
        return NULL;
    bool converted = false;
    iconv_t converter = iconv_open("GBK", "UTF-8");
    if (converter != (iconv_t)-1) {
        const char* in = utf8;
        size_t inLeft = length;
        char* cursor = out;
        size_t outLeft = length * 2;
        converted = iconv(converter, &in, &inLeft, &cursor, &outLeft) != (size_t)-1 && inLeft == 0;
        iconv_close(converter);
    }
    if (!converted) {
        memset(out, 0, length * 2 + 1);
        memcpy(out, utf8, length);
    }
    return out;
}

int WebmailFolderListInit(WebmailFolderList* list)
{
    list->folders = NULL;
    list->last = NULL;
    list->mutex = SysCreateMutex();
    return list->mutex != NULL ? 0 : ERR_CREATE_MUTEX;
}

void WebmailFolderFree(WebmailFolder* folder)
{
    if (folder == NULL)
        return;
    free(folder->folderName);
    free(folder->folderDesc);
    free(folder);
}

WebmailFolder* WebmailFolderCopy(const WebmailFolder* folder)
{
    if (folder == NULL)
        return NULL;
    WebmailFolder* copy = (WebmailFolder*)SysAllocZero(sizeof(WebmailFolder));
    if (copy == NULL)
        return NULL;
    *copy = *folder;
    copy->folderName = folder->folderName != NULL ? StrDup(folder->folderName) : NULL;
    copy->folderDesc = folder->folderDesc != NULL ? StrDup(folder->folderDesc) : NULL;
    if ((folder->folderName != NULL && copy->folderName == NULL) ||
        (folder->folderDesc != NULL && copy->folderDesc == NULL)) {
        WebmailFolderFree(copy);
        return NULL;
    }
    return copy;
}

static void FreeFolderValue(void* value) { WebmailFolderFree((WebmailFolder*)value); }

void WebmailFolderListFree(WebmailFolderList* list)
{
    if (list == NULL)
        return;
    ListFree(list->folders, FreeFolderValue);
    if (list->mutex != NULL)
        CloseHandle(list->mutex);
    free(list);
}

// A new folder from one element of "folderlist"; NULL with ERR_MEMORY.
static WebmailFolder* FolderFromJson(const Json::Value& element)
{
    WebmailFolder* folder = (WebmailFolder*)SysAllocZero(sizeof(WebmailFolder));
    if (folder == NULL)
        return NULL;
    folder->folderName = StringMember(element, "foldername");
    const Json::Value& desc = element["folderdesc"];
    if (desc.isString())
        folder->folderDesc = FolderDescToGbk(desc.asCString());
    folder->totalMsg = IntMember(element, "totalmsg");
    folder->newMsg = IntMember(element, "newmsg");
    folder->readMsg = IntMember(element, "readmsg");
    return folder;
}

WebmailFolderList* WebmailGetFolderList(void)
{
    Json::Value root;
    if (!QueryJson("&apptype=mail_getfolderlist", &root))
        return NULL;
    WebmailFolderList* list = (WebmailFolderList*)SysAllocZero(sizeof(WebmailFolderList));
    if (list == NULL)
        return NULL;
    WebmailFolderListInit(list);
    try {
        const Json::Value& folders = root["folderlist"];
        if (!folders.isArray())
            return list;
        for (Json::ArrayIndex i = 0; i < folders.size(); i++) {
            if (!folders[i].isObject())
                continue; // not a folder record: nothing to show for it
            WebmailFolder* folder = FolderFromJson(folders[i]);
            ListNode* node = folder != NULL ? ListAppend(list->last, folder) : NULL;
            if (node == NULL) {
                WebmailFolderFree(folder);
                break;
            }
            if (list->folders == NULL)
                list->folders = node;
            list->last = node;
        }
    } catch (const std::exception&) { // a reply the JSON library refuses while it is read
        WebmailFolderListFree(list);
        SetError(WEBMAIL_ERR_REPLY, NULL);
        return NULL;
    }
    return list;
}

int WebmailNewMailThread(void* unused)
{
    (void)unused;
    int count = WebmailGetNewMailCount();
    WebmailReceiver receiver = CurrentReceiver();
    if (!QuitFlag && receiver.setNewMailCount != NULL)
        receiver.setNewMailCount(receiver.user, count);
    return 0;
}

int WebmailFolderListThread(void* unused)
{
    (void)unused;
    WebmailFolderList* list = WebmailGetFolderList();
    if (list == NULL)
        return 0;
    WebmailReceiver receiver = CurrentReceiver();
    {
        SysMutexGuard guard(-1, list->mutex);
        for (ListNode* node = guard.held() ? list->folders : NULL; node != NULL && !QuitFlag; node = node->next) {
            if (receiver.addMailFolder != NULL)
                receiver.addMailFolder(receiver.user, (const WebmailFolder*)node->value);
        }
    }
    WebmailFolderListFree(list);
    return 0;
}

int WebmailStartNewMailCheck(void)
{
    HANDLE thread = SysStartThread(WebmailNewMailThread, NULL);
    if (thread == NULL)
        return ERR_BEGIN_THREAD;
    CloseHandle(thread);
    return 0;
}

// This file's own macros end here (sources may be compiled in batches).
#undef WEBMAIL_JSON_MAX_NESTING
