/*
 * client_config.h - the client's machine-wide settings: the one global
 * ClientConfig, filled with defaults before start-up, read from
 * "conf\VantriClient.xml" below the program folder at start-up, and written
 * back whole by the logon and settings dialogs. Texts are ANSI (GBK); the
 * remembered password is clear in memory and protected in the file.
 *
 * Threads: read and written on the UI thread; other threads read the
 * logging fields, and the server host only as a copy (ConfigDefaultServerCopy):
 * the UI thread replaces and frees it when the user sets another.
 */
#ifndef VANTRI_FOUNDATION_CLIENT_CONFIG_H
#define VANTRI_FOUNDATION_CLIENT_CONFIG_H

/* The file, relative to the program folder. */
#define CLIENT_CONFIG_FILE "conf\\VantriClient.xml"
#define CLIENT_CONFIG_ROOT "VantriClient"

typedef struct ClientConfig {
    int logLevel;           /* SYS_LOG_LEVEL (5): highest level written */
    bool syncLogging;       /* no key (true): log lines written at once; engine receive traces */
    bool detailTraces;      /* no key (true): detail debug lines of dispatcher, callbacks, transfers */
    bool autoLogin;         /* SYS_AUTO_LOGIN (false) */
    bool rememberPassword;  /* SYS_REMEMBER_PASSWORD (false) */
    bool popupOnlineNotify; /* SYS_POPUP_ONLINE_NOTIFY (true) */
    bool enterSends;        /* SYS_ENABLE_ENTER_SEND (true) */
    bool cleanSession;      /* SYS_ENABLE_CLEAN_SESSION (false) */
    int loginStatus;        /* SYS_LOGIN_STATUS (2) */
    int logRetentionDays;   /* no key (7): age of day log files that are deleted */
    char* defaultServer;    /* SYS_DEFAULT_SERVER (NULL): XMPP server host; replaced only
                               through ConfigSetDefaultServer, read off the UI thread
                               only through ConfigDefaultServerCopy */
    int defaultPort;        /* SYS_DEFAULT_PORT (5222) */
    char* defaultAccount;   /* SYS_DEFAULT_USERACCOUNT (NULL) */
    char* defaultPassword;  /* SYS_DEFAULT_PASSWORD (NULL): clear text in memory */
} ClientConfig;

/* The one configuration record (defaults in place before main runs). */
extern ClientConfig g_clientConfig;

/* Sets every field of g_clientConfig to its default (texts to NULL, earlier
 * texts are not freed) and returns it. */
ClientConfig* SetConfigDefaults(void);

/*
 * Reads settings from the file's text into g_clientConfig. false for NULL
 * text, text that is not XML (logged: code 831, level ERROR) or no root
 * element; the defaults or earlier values stay. A root other than
 * "VantriClient" is not read (true). Keys and booleans ignore ASCII case;
 * absent keys keep their values; a port or login status of 0 becomes 5222
 * or 2.
 */
bool LoadClientConfig(const char* text);

/*
 * A heap copy of g_clientConfig's server host, taken under the server lock;
 * NULL when none is set (or ERR_MEMORY, recorded). The caller frees it.
 * Any thread.
 */
char* ConfigDefaultServerCopy(void);

/*
 * Makes server (a heap text, taken; NULL for none) g_clientConfig's server
 * host under the server lock and frees the one it replaces. UI thread.
 */
void ConfigSetDefaultServer(char* server);

/*
 * Writes the whole file to path (truncating it). Returns 0; ERR_MEMORY when
 * the text cannot be built or ERR_FILE_CREATE when the file cannot be opened
 * (the file stays as it was); ERR_FILE_WRITE when the write fails. Recorded.
 */
int SaveClientConfig(const ClientConfig* config, const char* path);

#endif
