/*
 * client_config.cpp - the global ClientConfig: defaults, reading the XML
 * file's text with TinyXML, and writing the whole file.
 *
 * The file holds ANSI (GBK) texts although its declaration names UTF-8, so
 * it is parsed as single-byte legacy text: GBK bytes pass through unchanged
 * and a lead byte can never swallow the "<" of the end tag that follows it.
 *
 * Threads: the UI thread reads and writes the record (start-up, logon and
 * settings dialogs); other threads read the logging fields, and the server
 * host as a copy taken under s_serverLock.
 */
#include "foundation/client_config.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <tinyxml.h>
#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "foundation/stored_password.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"
#include "foundation/xml_nesting.h"

/* Log code of a configuration file that is not XML. */
#define CONFIG_DEFAULT_PORT 5222
#define CONFIG_DEFAULT_LOGIN_STATUS 2

static const ClientConfig CONFIG_DEFAULTS = {
    5,    /* logLevel */
    true, /* syncLogging */
    true, /* detailTraces */
    false, false, true, true, false,
    CONFIG_DEFAULT_LOGIN_STATUS,
    7,    /* logRetentionDays */
    NULL, CONFIG_DEFAULT_PORT, NULL, NULL,
};

/* Constant-initialised, so the defaults are in place before any code runs. */
ClientConfig g_clientConfig = CONFIG_DEFAULTS;

/* Guards g_clientConfig.defaultServer: the connection thread copies it while
 * the settings dialog may replace it. */
static SysOnceLock s_serverLock = SYS_ONCE_LOCK_INIT;

char* ConfigDefaultServerCopy(void)
{
    SysOnceLockEnter(&s_serverLock);
    char* copy = g_clientConfig.defaultServer != NULL ? StrDup(g_clientConfig.defaultServer) : NULL;
    SysOnceLockLeave(&s_serverLock);
    return copy;
}

void ConfigSetDefaultServer(char* server)
{
    SysOnceLockEnter(&s_serverLock);
    char* old = g_clientConfig.defaultServer;
    g_clientConfig.defaultServer = server;
    SysOnceLockLeave(&s_serverLock);
    free(old);
}

enum ConfigKind { CONFIG_INT, CONFIG_BOOL, CONFIG_TEXT, CONFIG_PASSWORD };

typedef struct ConfigKey {
    const char* name;
    ConfigKind kind;
    size_t offset;
} ConfigKey;

/* The keys of the file, in the order they are written. */
static const ConfigKey CONFIG_KEYS[] = {
    {"SYS_LOG_LEVEL", CONFIG_INT, offsetof(ClientConfig, logLevel)},
    {"SYS_AUTO_LOGIN", CONFIG_BOOL, offsetof(ClientConfig, autoLogin)},
    {"SYS_DEFAULT_SERVER", CONFIG_TEXT, offsetof(ClientConfig, defaultServer)},
    {"SYS_DEFAULT_PORT", CONFIG_INT, offsetof(ClientConfig, defaultPort)},
    {"SYS_REMEMBER_PASSWORD", CONFIG_BOOL, offsetof(ClientConfig, rememberPassword)},
    {"SYS_POPUP_ONLINE_NOTIFY", CONFIG_BOOL, offsetof(ClientConfig, popupOnlineNotify)},
    {"SYS_ENABLE_ENTER_SEND", CONFIG_BOOL, offsetof(ClientConfig, enterSends)},
    {"SYS_ENABLE_CLEAN_SESSION", CONFIG_BOOL, offsetof(ClientConfig, cleanSession)},
    {"SYS_LOGIN_STATUS", CONFIG_INT, offsetof(ClientConfig, loginStatus)},
    {"SYS_DEFAULT_USERACCOUNT", CONFIG_TEXT, offsetof(ClientConfig, defaultAccount)},
    {"SYS_DEFAULT_PASSWORD", CONFIG_PASSWORD, offsetof(ClientConfig, defaultPassword)},
};
static const int CONFIG_KEY_COUNT = sizeof(CONFIG_KEYS) / sizeof(CONFIG_KEYS[0]);

#define CONFIG_FIELD(config, key, type) ((type*)((char*)(config) + (key)->offset))

ClientConfig* SetConfigDefaults(void)
{
    g_clientConfig = CONFIG_DEFAULTS;
    return &g_clientConfig;
}

/* Sets the field of key from element. */
static void ReadKey(const ConfigKey* key, const TiXmlElement* element)
{
    switch (key->kind) {
    case CONFIG_INT: {
        int value = XmlElementInt(element);
        /* an absent, non-numeric or 0 port or status keeps the usual value */
        if (value == 0 && key->offset == offsetof(ClientConfig, defaultPort)) value = CONFIG_DEFAULT_PORT;
        if (value == 0 && key->offset == offsetof(ClientConfig, loginStatus)) value = CONFIG_DEFAULT_LOGIN_STATUS;
        *CONFIG_FIELD(&g_clientConfig, key, int) = value;
        break;
    }
    case CONFIG_BOOL:
        *CONFIG_FIELD(&g_clientConfig, key, bool) = XmlElementIsTrue(element);
        break;
    case CONFIG_TEXT: {
        /* a replaced text is not freed: other code may still hold it */
        char* text = XmlElementText(element);
        SysOnceLockEnter(&s_serverLock);
        *CONFIG_FIELD(&g_clientConfig, key, char*) = text;
        SysOnceLockLeave(&s_serverLock);
        break;
    }
    case CONFIG_PASSWORD: {
        char* stored = XmlElementText(element);
        *CONFIG_FIELD(&g_clientConfig, key, char*) = DecodeStoredPassword(stored);
        free(stored);
        break;
    }
    }
}

bool LoadClientConfig(const char* text)
{
    if (text == NULL) return false;
    TiXmlDocument document;
    if (!XmlParseBounded(&document, text, TIXML_ENCODING_LEGACY)) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_CONFIG_PARSE_ERROR, "Error in ServerConfig file(%s): %s",
                 document.Value(), document.ErrorDesc());
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (root == NULL) return false;
    if (StrICompare(root->Value(), CLIENT_CONFIG_ROOT) != 0) return true;
    for (const TiXmlNode* node = root->FirstChild(); node != NULL; node = node->NextSibling()) {
        const TiXmlElement* element = node->ToElement();
        if (element == NULL) continue;
        for (int i = 0; i < CONFIG_KEY_COUNT; i++) {
            if (StrICompare(element->Value(), CONFIG_KEYS[i].name) == 0) {
                ReadKey(&CONFIG_KEYS[i], element);
                break;
            }
        }
    }
    return true;
}

/* The value text of key in config as a new heap text ("" for an absent text). */
static char* ValueText(const ClientConfig* config, const ConfigKey* key)
{
    switch (key->kind) {
    case CONFIG_INT: return StrPrintf("%d", *CONFIG_FIELD(config, key, const int));
    case CONFIG_BOOL: return StrDup(*CONFIG_FIELD(config, key, const bool) ? "TRUE" : "FALSE");
    case CONFIG_TEXT: {
        const char* text = *CONFIG_FIELD(config, key, char* const);
        return text != NULL ? XmlEscape(text) : StrDup("");
    }
    case CONFIG_PASSWORD: {
        const char* clearText = *CONFIG_FIELD(config, key, char* const);
        /* a password that cannot be protected is not written */
        char* stored = clearText != NULL ? EncodeStoredPassword(clearText) : NULL;
        char* escaped = stored != NULL ? XmlEscape(stored) : StrDup("");
        free(stored);
        return escaped;
    }
    }
    return NULL;
}

/* The whole file as a new heap text, or NULL (ERR_MEMORY recorded). */
static char* BuildConfigText(const ClientConfig* config)
{
    char* text = StrPrintf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<%s>\r\n", CLIENT_CONFIG_ROOT);
    for (int i = 0; i < CONFIG_KEY_COUNT && text != NULL; i++) {
        const char* name = CONFIG_KEYS[i].name;
        char* value = ValueText(config, &CONFIG_KEYS[i]);
        char* line = value != NULL ? StrPrintf("<%s>%s</%s>\r\n", name, value, name) : NULL;
        char* longer = line != NULL ? StrAppend(text, line) : NULL;
        if (longer == NULL) free(text);
        text = longer;
        free(line);
        free(value);
    }
    if (text != NULL) {
        char* end = StrPrintf("</%s>\r\n", CLIENT_CONFIG_ROOT);
        char* longer = end != NULL ? StrAppend(text, end) : NULL;
        if (longer == NULL) free(text);
        text = longer;
        free(end);
    }
    if (text == NULL) SetError(ERR_MEMORY, NULL);
    return text;
}

int SaveClientConfig(const ClientConfig* config, const char* path)
{
    char* text = BuildConfigText(config);
    if (text == NULL) return ERR_MEMORY;
    BufferedFile* file = FileOpen(path, false, true);
    if (file == NULL) {
        free(text);
        SetError(ERR_FILE_CREATE, NULL);
        return ERR_FILE_CREATE;
    }
    int length = (int)strlen(text);
    int result = 0;
    if (FileWrite(length, file, text) != length || FileFlush(file) != 0) {
        SetError(ERR_FILE_WRITE, NULL);
        result = ERR_FILE_WRITE;
    }
    FileClose(file);
    free(text);
    return result;
}

// This file's own macros end here (sources may be compiled in batches).
#undef CONFIG_DEFAULT_PORT
#undef CONFIG_DEFAULT_LOGIN_STATUS
#undef CONFIG_FIELD
