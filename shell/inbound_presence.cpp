// Reading a received presence for the main window (inbound_presence.h).
#include "shell/inbound_presence.h"

#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/engine_ui.h"
#include "engine/jid.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "engine/user_settings.h"
#include "foundation/foundation.h"
#include "shell/inbound_message.h"
#include "shell/main_presence.h"
#include "shell/online_notice.h"
#include "shell/tree_defs.h"

static const char kMucUser[] = "http://jabber.org/protocol/muc#user";

// The old text is freed first; a NULL value, or a copy that cannot be made, leaves the field NULL.
static void ReplaceText(char** field, const char* value)
{
    free(*field);
    *field = value != NULL ? StrDup(value) : NULL;
}

static int ContactStateOf(const PresenceRecord* record)
{
    // The checks run in order: type "invisible" wins over any show, "dnd" over "away", and any
    // other or missing show counts as online, e.g. show "xa" gives ACCOUNT_STATUS_ONLINE.
    if (record->type != NULL && strcmp(record->type, "invisible") == 0)
        return ACCOUNT_STATUS_INVISIBLE;
    if (record->show != NULL && strcmp(record->show, "dnd") == 0)
        return ACCOUNT_STATUS_BUSY;
    if (record->show != NULL && strcmp(record->show, "away") == 0)
        return ACCOUNT_STATUS_AWAY;
    return ACCOUNT_STATUS_ONLINE;
}

// A subscription request or answer says nothing about whether its sender
// is online.
static bool IsSubscription(const char* type)
{
    static const char* const kTypes[] = {"subscribe", "subscribed", "unsubscribe", "unsubscribed"};
    // A NULL type is an ordinary available presence, not a subscription.
    if (type == NULL)
        return false;
    for (const char* known : kTypes)
        if (strcmp(type, known) == 0)
            return true;
    return false;
}

static void LogContactState(const RosterContact* contact)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_CONTACT_STATUS, "contact %s status %d",
             contact->jid, contact->state);
}

// Another resource of the own account.
static void ReadOwn(const PresenceRecord* record, Account* account, InboundPresence* presence)
{
    presence->own = true;
    presence->setUserState = true;
    int state = account->status;
    // While the own account is offline, the own entry is still looked up as online.
    OwnTreeLookFor(state == ACCOUNT_STATUS_OFFLINE ? ACCOUNT_STATUS_ONLINE : state, &presence->userState,
                   &presence->userPresence);
    presence->showStatusText = true;
    presence->statusText = account->settings != NULL ? UserStatusToGbk(account->settings) : NULL;
    // The account's public address and port are taken from the other resource's presence.
    ReplaceText(&account->publicAddress, record->clientAddr);
    account->publicPort = record->clientPort;
}

// Any type but "unavailable" from a known contact.
static void ReadContact(const PresenceRecord* record, Account* account, InboundPresence* presence)
{
    RosterContact* contact = presence->contact;
    // The seen flag and state are captured before they are overwritten, so OnlineNoticeDue can
    // compare the old and new states.
    bool seenBefore = contact->flag != 0;
    int stateBefore = contact->state;
    ReplaceText(&contact->statusText, record->status);
    contact->state = ContactStateOf(record);
    contact->flag = 1;
    // The own entry's look is always computed but applied only while the account is not offline.
    presence->setOwnState = account->status != ACCOUNT_STATUS_OFFLINE;
    OwnTreeLookFor(account->status, &presence->ownState, &presence->ownPresence);
    presence->refreshStatusButton = true;
    presence->setUserState = true;
    OwnTreeLookFor(contact->state, &presence->userState, &presence->userPresence);
    if (OnlineNoticeDue(stateBefore, seenBefore, contact->state, record->login != 0,
                        g_clientConfig.popupOnlineNotify)) {
        presence->onlineNotice = OnlineNoticeText(presence->jid);
        // A notice text that cannot be made stays NULL and is not logged.
        if (presence->onlineNotice != NULL)
            LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_INBOUND, "online notice: %s",
                     presence->onlineNotice);
    }
    presence->updateCaption = true;
    presence->showStatusText = true;
    // A separate copy for the panel, since InboundPresenceClear frees this one while the contact
    // keeps its own.
    presence->statusText = record->status != NULL ? StrDup(record->status) : NULL;
    LogContactState(contact);
    // The resource comes from the parsed sender; a bare sender leaves it NULL through ReplaceText.
    ReplaceText(&contact->resource, presence->parts->resource);
    ReplaceText(&contact->publicAddr, record->clientAddr);
    contact->publicPort = record->clientPort;
    ReplaceText(&contact->lanAddr, record->localAddr);
    contact->lanPort = record->localPort;
}

int InboundPresenceRead(const PresenceRecord* record, InboundPresence* presence)
{
    memset(presence, 0, sizeof(*presence));
    JidParts* parts = record->from != NULL ? JidParse(record->from) : NULL;
    if (parts == NULL || parts->bareJid == NULL) {
        // The parsed parts are released before the error, so presence holds nothing to clear.
        JidPartsFree(parts);
        SetError(ERR_INVALID_MESSAGE, NULL);
        return ERR_INVALID_MESSAGE;
    }
    presence->parts = parts;
    presence->jid = parts->bareJid;
    // Subscriptions are checked before the own-account test, so even the own account's requests
    // leave every store untouched.
    if (IsSubscription(record->type)) {
        presence->subscription = true;
        return 0;
    }
    Account* account = g_clientContext->account;
    const char* own = InboundOwnBare(account);
    // The own bare jid is compared without regard to case.
    if (own != NULL && StrICompare(presence->jid, own) == 0) {
        ReadOwn(record, account, presence);
        return 0;
    }
    presence->contact = RosterFindByJid(presence->jid);
    presence->unavailable = record->type != NULL && strcmp(record->type, "unavailable") == 0;
    // An unavailable presence marks jid offline in the tree even when no contact is known for it.
    if (presence->unavailable) {
        presence->setUserState = true;
        presence->userState = TREE_STATE_OFFLINE;
        presence->userPresence = TREE_PRESENCE_OFFLINE;
        presence->updateCaption = true;
        if (presence->contact != NULL) {
            presence->contact->state = ACCOUNT_STATUS_OFFLINE;
            presence->contact->flag = 1;
            LogContactState(presence->contact);
        }
    } else if (presence->contact != NULL) {
        ReadContact(record, account, presence);
    }
    return 0;
}

int InboundPresenceNoteRoom(PresenceRecord* record, const char* roomJid)
{
    if (record->mucNamespace == NULL || strcmp(record->mucNamespace, kMucUser) != 0)
        return PRESENCE_ROOM_NONE;
    // A known room is only announced; record's members are left alone.
    if (RoomFind(roomJid) != NULL) {
        RoomNotifyOpen(roomJid, 0);
        return PRESENCE_ROOM_ANNOUNCED;
    }
    // An unknown room with no member items is not added.
    if (record->itemCount <= 0 || record->members == NULL)
        return PRESENCE_ROOM_NONE;
    RoomAdd(roomJid, record->roomName, record->ownerJid, record->members, 0);
    // Success is judged by finding the room after RoomAdd; when it is not found, the members stay
    // with the record.
    if (RoomFind(roomJid) == NULL)
        return PRESENCE_ROOM_NONE;
    // Cleared so that the record no longer refers to members the room table now holds.
    record->members = NULL; // the room table owns them now
    RoomNotifyOpen(roomJid, 1);
    return PRESENCE_ROOM_ADDED;
}

void InboundPresenceClear(InboundPresence* presence)
{
    // jid points into parts, so it is invalid once parts is freed.
    JidPartsFree(presence->parts);
    free(presence->statusText);
    free(presence->onlineNotice);
    memset(presence, 0, sizeof(*presence));
}
