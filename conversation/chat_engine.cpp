/*
 * chat_engine.cpp - ChatRealEngine: the chat session's engine calls carried
 * out by the engine, the contact stores and the configuration
 * (chat_engine.h).
 */
#include "conversation/chat_engine.h"

#include <stdlib.h>

#include "conversation/own_account.h"
#include "engine/account.h"
#include "engine/avatar.h"
#include "engine/client_context.h"
#include "engine/message_db.h"
#include "engine/message_receipt.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/session_id.h"
#include "engine/stanza_builders.h"
#include "engine/user_settings.h"
#include "foundation/client_config.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"
#include "shell/font_settings.h"

namespace {

// The account the chat windows send from (NULL before the logon).
const Account* ClientAccount()
{
    return g_clientContext != NULL ? g_clientContext->account : NULL;
}

// Carries out each ChatEngine call on the engine's globals; it keeps no state of its own, so every
// call reads the current account and configuration afresh.
class RealEngine : public ChatEngine {
public:
    const RosterContact* FindContact(const char* jid) override { return RosterFindByJid(jid); }
    bool IsRoom(const char* jid) override { return RoomFind(jid) != NULL; }
    // False both before the client context exists and while it is offline.
    bool LineUp() override { return g_clientContext != NULL && g_clientContext->online; }
    // The current account and the line state from LineUp go together to OutgoingCheckSender, which
    // picks the refusal.
    OutgoingRefusal SenderRefusal() override { return OutgoingCheckSender(EngineCurrentAccount(), LineUp()); }
    char* OwnName() override { return AccountDisplayName(EngineCurrentAccount()); }
    const char* OwnBareJid() override { return ConversationOwnBareJid(); }
    void SendChat(const OutgoingMessage* message, const char* peerJid, char* idOut) override
    {
        Account* account = EngineCurrentAccount();
        // With no current account the sender jid is passed as NULL.
        OutgoingMessageSend(message, peerJid, account != NULL ? account->jid : NULL, idOut);
    }
    void SendReceipt(const MessageRecord* record) override { MessageReceiptSend(record); }
    void SendShake(const char* peerJid) override
    {
        // The shake takes its sender from the client context's account rather than
        // EngineCurrentAccount.
        const Account* account = ClientAccount();
        XMPPSendShake(account != NULL ? account->jid : NULL, peerJid);
    }
    bool LogSent(const char* peerJid, const char* echo) override
    {
        Account* account = EngineCurrentAccount();
        MessageLogEntry entry;
        char* plain = NULL;
        char session[SESSION_ID_BUFFER_SIZE];
        // When the copied session id comes back empty, the log entry gets NULL rather than an
        // empty id.
        const char* sessionId = SessionIdCopyTo(session, sizeof(session))[0] != '\0' ? session : NULL;
        // False when OutgoingLogEntry cannot build an entry from the account and echo, and nothing
        // is written then.
        if (!OutgoingLogEntry(account, peerJid, sessionId, echo, &entry, &plain))
            return false;
        // A failed insert is only logged: the method still returns true, since an entry was built.
        int result = MessageLogInsert(&entry, &account->messageDb);
        if (result != MESSAGE_DB_OK)
            LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_SENT_NOT_LOGGED,
                     "fail to log a sent message(%d)", result);
        free(plain);
        return true;
    }
    bool EnterSends() override { return g_clientConfig.enterSends != 0; }
    bool CleanSession() override { return g_clientConfig.cleanSession != 0; }
    bool HasAccount() override { return EngineCurrentAccount() != NULL; }
    bool MayCreateGroups() override
    {
        Account* account = EngineCurrentAccount();
        return account != NULL && account->settings != NULL && account->settings->mayCreateGroups;
    }
    // exchange(false) reads and clears the flag in one atomic step, so a saved picture is reported
    // to one caller once.
    bool TakeCapture() override { return g_clientContext != NULL && g_clientContext->captureTaken.exchange(false); }
    void SaveFont(const ChatFont& font, HANDLE lock) override
    {
        Account* account = EngineCurrentAccount();
        // Without an account or its jid the font is not saved, and the lock is not used.
        if (account != NULL && account->jid != NULL)
            SaveFontSettings(account->jid, font, lock);
    }
    CString AvatarFile(const char* jid) override
    {
        CString file;
        AvatarInfo info = {};
        info.kind = AVATAR_KIND_CONTACT;
        // A path is built only when the load returns 0 and the photo name is not empty: folder, a
        // backslash, then the photo name, both converted from GBK.
        if (AvatarLoad(&info, jid) == 0 && info.photo != NULL && info.photo[0] != 0) {
            char* folder = AvatarFolder(&info);
            if (folder != NULL)
                file = CString::FromGbk(folder) + L"\\" + CString::FromGbk(info.photo);
            free(folder);
        }
        // info starts zeroed, so these frees run whether or not the load filled the fields.
        free(info.mimeType);
        free(info.photo);
        free(info.jid);
        return file;
    }
    bool HistoryCount(const char* peerJid, int* rows, int* fullPages) override
    {
        *rows = *fullPages = 0;
        Account* account = EngineCurrentAccount();
        if (account == NULL || peerJid == NULL)
            return false;
        *fullPages = MessageLogCountPages(&account->messageDb, peerJid, ConversationOwnBareJid(), NULL);
        *rows = MessageLogCount(ConversationOwnBareJid(), peerJid, &account->messageDb);
        return true;
    }
    void HistoryPage(int page, const char* peerJid, int (*row)(void*, int, char**, char**), void* data) override
    {
        Account* account = EngineCurrentAccount();
        // Without an account the row callback is never called.
        if (account != NULL)
            MessageLogLoadPage(page, peerJid, &account->messageDb, data, row, ConversationOwnBareJid(), NULL);
    }
};

} // namespace

ChatEngine* ChatRealEngine()
{
    // A function-local static: it is built on the first call and shared by every later caller.
    static RealEngine engine;
    return &engine;
}
