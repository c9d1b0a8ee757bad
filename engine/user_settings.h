// UserSettings: the per-user settings file user.xml (users\<jid>\conf) and the
// limits the server sends at login. Read and written on the UI thread (logon,
// settings) and filled by the login chain on the receive thread.
#ifndef VANTRI_ENGINE_USER_SETTINGS_H
#define VANTRI_ENGINE_USER_SETTINGS_H

struct UserSettings {
    char* xmppServer;     // USER_XMPP_SERVER (heap text)
    int xmppPort;         // USER_XMPP_PORT
    char* statusText;     // STATUS, UTF-8 (heap text)
    char* path;           // path of user.xml (heap text), NULL until loaded or set
    char* jid;            // account jid (heap text)
    bool sendingBarred;   // the server bars sending messages
    int maxFileMb;        // largest file to send, in MB
    bool mayCreateGroups; // may create discussion groups
};

// Stores copies of the jid and of the path of user.xml (program folder, "users",
// the jid, "conf", "user.xml"), then reads the file. True when a first element
// was found (its USER_XMPP_SERVER, USER_XMPP_PORT and STATUS children are read
// when it is named USER, ignoring case). False for a missing file or a parse
// error (logged, code 832); the fields keep their values then.
bool UserSettingsLoad(const char* jid, UserSettings* settings);

// Writes user.xml anew from the fields. Returns 0 when the settings have no
// path, else 1 (also when the file could not be written: the old file then
// stays as it was).
int UserSettingsSave(UserSettings* settings);

// New GBK text of the STATUS text; NULL when there is none (or it cannot be
// converted). The caller frees it.
char* UserStatusToGbk(UserSettings* settings);

// Frees the texts of the record (the record stays, its fields cleared).
void UserSettingsClear(UserSettings* settings);

#endif
