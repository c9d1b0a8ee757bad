// The fixed message codes of the client's log lines (the fourth argument of
// LogWrite), named once for the whole client. The numbers stand in the day
// files that users and administrators read, so a code never changes once it
// has been written; a new log event takes a number no other event uses.
// A few codes serve more than one event by long habit (the "recv" trace and
// the parse-error report, the P2P and reconnect traces, ...): those numbers
// are listed in LOG_CODES_SHARED, and the check at the end fails the build
// when any other number is given to two events.
#ifndef VANTRI_FOUNDATION_LOG_CODES_H
#define VANTRI_FOUNDATION_LOG_CODES_H

#include "foundation/id_check.h"

enum LogCode {
    // foundation
    LOG_CODE_CONFIG_PARSE_ERROR = 831, // "Error in ServerConfig file(%s): %s"

    // engine: connection, transport and routing
    LOG_CODE_MESSAGE_REACHED = 831,        // "new message reach(from:%s)"
    LOG_CODE_USER_SETTINGS_PARSE = 832,    // user settings file not parsed
    LOG_CODE_AVATAR_CONFIG_PARSE = 842,    // avatar settings file not parsed
    LOG_CODE_SOCKET_RECV_ERROR = 843,      // "socket recv error(%d)"
    LOG_CODE_SOCKET_RECV_CLOSED = 844,     // the server closed the socket
    LOG_CODE_RECV = 850,                   // "recv:%s"
    LOG_CODE_PARSE_ERROR_REPORT = 850,     // a stanza the splitter cannot load
    LOG_CODE_SEND = 851,                   // a stanza sent
    LOG_CODE_PRESENCE_REACHED = 852,       // "new presence reach(from:%s)"
    LOG_CODE_DISPATCH_MESSAGE = 852,       // "start to process message(from:%s)"
    LOG_CODE_DISPATCH_OTHER = 853,         // other dispatched stanzas
    LOG_CODE_RECV_NETWORK_ERROR = 854,     // "recv network error:%s"
    LOG_CODE_SEND_NETWORK_ERROR = 857,     // "send network error:%s"
    LOG_CODE_SEND_NETWORK_FAILED = 858,    // "send network error"
    LOG_CODE_XML_PARSE_FAILED = 860,       // "fail to parse xml(%s)"
    LOG_CODE_RECONNECT_CONNECT_FAIL = 870, // "fail to connect server"
    LOG_CODE_RECONNECT_IO_FAIL = 871,      // "fail to send", "fail to recv"
    LOG_CODE_CONNECT_FINISHED = 445,       // "finish connect"
    LOG_CODE_SYSTEM_QUIT = 446,            // "system quit"
    LOG_CODE_DISCONNECTED_BY_OTHER = 447,  // "disconnect by other"
    LOG_CODE_RECONNECT_FAILED = 489,       // "fail to reconnect"
    LOG_CODE_AUTH_SESSION = 3270,          // "auth sessionid(%s)"
    LOG_CODE_LOGIN_FAILURE = 3271,         // a login the server cannot serve
    LOG_CODE_RECONNECT = 3401,             // "reconect..."
    LOG_CODE_CONNECTION_THREAD_RUNNING = 3429,
    LOG_CODE_RECONNECT_TOO_MANY = 3430,
    LOG_CODE_SET_OFFLINE = 3437,         // "app set offline"
    LOG_CODE_DISCONNECT_OFFLINE = 4872,  // "disconnect,then set offline"
    LOG_CODE_CONNECT_RECONNECTED = 6325, // "success to reconnect to server"
    LOG_CODE_CONNECT_RESULT = 6326,      // connected, or "fail to connect to xmppserver"
    LOG_CODE_CONNECTION_THREAD_BUSY = 6327,
    LOG_CODE_RECONNECT_SESSION = 8328,  // "success to reconnect(sessionid:%s)"
    LOG_CODE_RECONNECT_BUSY = 34010,    // "other already in reconect..."
    LOG_CODE_RECONNECT_ENTER = 34015,   // "in reconntect main"
    LOG_CODE_RECONNECT_RUNNING = 34016, // "has reconntect thread running"

    // engine: file transfer channels
    LOG_CODE_RELAY_CONNECT_FAIL = 400, // "TransProxy fail 1"
    LOG_CODE_RELAY_SERVER = 401,       // "TransProxy 2 server: %s port:%d"
    LOG_CODE_RELAY_SEND_FAIL = 402,    // "TransProxy fail 4"
    LOG_CODE_P2P_CONNECT_START = 403,  // "P2PConnectPeer starting sendid %s"
    LOG_CODE_RELAY_REPLY = 404,        // the relay's transfer id line, or its absence
    LOG_CODE_RELAY_REFUSED = 405,      // "TransProxy recv return fail code"
    LOG_CODE_P2P = 870,                // the P2P connect and accept traces
    LOG_CODE_P2P_ACCEPT_FAIL = 871,    // "P2PAcceptPeer fail ..."

    // engine: stores
    LOG_CODE_MESSAGE_DB_OPEN = 3029,    // "fail to open messagelog(%s): %s"
    LOG_CODE_MESSAGE_DB_PREPARE = 3030, // "fail to prepare messagelog(retcode:%d)"
    LOG_CODE_MESSAGE_DB_INSERT = 3031,  // "fail to insert messagelog(retcode:%d)"
    LOG_CODE_MESSAGE_LOG_READ = 3035,   // "fail to get chat recored(err:%s)"
    LOG_CODE_HEADLINE_LIST_READ = 3038, // headlines not read
    LOG_CODE_BULLETIN_READ = 3039,      // one bulletin not read
    LOG_CODE_BULLETIN_LIST_READ = 3040, // bulletins not read
    LOG_CODE_HEADLINE_PREPARE = 3040,   // "fail to prepare headline(retcode:%d)"
    LOG_CODE_HEADLINE_READ = 3041,      // one headline not read
    LOG_CODE_HEADLINE_INSERT = 3041,    // "fail to insert headline(retcode:%d)"
    LOG_CODE_BULLETIN_PREPARE = 3047,   // "fail to prepare bulletin(retcode:%d)"
    LOG_CODE_BULLETIN_INSERT = 3048,    // "fail to insert bulletin(retcode:%d)"
    LOG_CODE_NOTICE_DELETE = 3049,      // "fail to delete notice(err:%s)"
    LOG_CODE_CHAT_DELIVERY = 3985,      // a chat message the server did not take

    // engine: webmail key
    LOG_CODE_WEBMAIL_KEY_REPLY = 3000,  // "MD5Sid  sno:%s bytesRead:%d"
    LOG_CODE_WEBMAIL_KEY_RESULT = 3001, // "nouser", or the key

    // shell
    LOG_CODE_CLIENT_START = 3000,   // "VantriClient(%s:%s) start..."
    LOG_CODE_AVATAR_PUBLISH = 3310, // "set avatar: publish result %d"
    LOG_CODE_CONNECTION_END = 3708, // "connection end"
    LOG_CODE_SETTINGS_GENERAL_PICTURE = 3720,
    LOG_CODE_SETTINGS_SERVER_PICTURE = 3721,
    LOG_CODE_SETTINGS_NOT_WRITTEN = 3722,   // the settings dialog's configuration file
    LOG_CODE_SERVER_SET_NOT_WRITTEN = 3723, // the server popup's configuration file
    LOG_CODE_OPEN_CHAT = 3960,              // "open chat %s (room %d, show %d)%s"
    LOG_CODE_APPLY_STATUS = 3961,           // "apply requested status %d"
    LOG_CODE_CHAT_NOT_CREATED = 3976,       // "chat window for %s not created"
    LOG_CODE_STATUS_CAPTION = 3963,         // "status caption %s"
    LOG_CODE_CONTACT_TREE_BUILT = 3964,     // "contact tree built: %d items"
    LOG_CODE_MODULE_TAB_BEYOND = 3977,      // "module tab %d beyond the strip"
    LOG_CODE_CONTACT_STATUS = 3965,         // "contact %s status %d"
    LOG_CODE_MAIL_COUNT = 3967,             // "new mail count %d"
    LOG_CODE_PROFILE_CARD = 3968,           // "profile card %s picture %s"
    LOG_CODE_AVATAR_PREVIEW = 3969,         // "avatar preview %s"
    LOG_CODE_OWN_PRESENCE = 3970,           // "own presence %d sent"
    LOG_CODE_OWN_STATUS_TEXT = 3973,        // "own status text \"%s\""
    LOG_CODE_OWN_TREE_AVATAR = 3974,        // "own tree avatar %s"
    LOG_CODE_DISCUSSION_GROUP_MADE = 3975,
    LOG_CODE_INBOUND = 3980,                // what the main window did with an inbound stanza
    LOG_CODE_LOGIN_TIMING = 3978,           // "login timing: %s +%.0f ms"
    LOG_CODE_MAIN_BROWSER = 9803,           // the main window's links
    LOG_CODE_BULLETIN_BROWSER = 9804,       // the bulletin pane's links
    LOG_CODE_MODULE_ADDRESS_REFUSED = 9819, // "module address refused: %s"
    LOG_CODE_TREE_DOUBLE_CLICK = 9808,
    LOG_CODE_NOTICES_MAIL_BROWSER = 9809,
    LOG_CODE_NOTICES_HEADLINE_BROWSER = 9810,
    LOG_CODE_TREE_BT_DOUBLE_CLICK = 9818,
    LOG_CODE_RTC = 9840,                 // the whiteboard and video client
    LOG_CODE_BULLETIN_CAS_LOGIN = 13920, // "bulletin is cas login"
    LOG_CODE_NOT_RTF = 13978,            // "Message is not rtf"
    LOG_CODE_TREE_TRACE = 47777,         // the contact trees' traces

    // uikit
    LOG_CODE_HTML_TAB_BROWSER = 9811,
    LOG_CODE_NOTIFIER_OPEN_FAILED = 9815, // a notifier link that did not open
    LOG_CODE_NOTIFIER_APPROVAL_OPEN_FAILED = 9816,
    LOG_CODE_TASK_MESSAGE_LINK = 9817,
    LOG_CODE_HTML_VIEW_UNAVAILABLE = 9821, // no HTML engine for a page

    // conversation
    LOG_CODE_SENT_NOT_LOGGED = 3962,     // "fail to log a sent message(%d)"
    LOG_CODE_SEND_PICTURE_FAILED = 3971, // "fail to send picture: %s"
    LOG_CODE_SEND_TOO_LARGE = 3972,      // "fail to send message: too large"
    LOG_CODE_SEND_NOT_CARRIED = 3979,    // "fail to send message: %s" (plain text the peer cannot get)
    LOG_CODE_TRANSFER_SEND_RELAY = 4100,
    LOG_CODE_TRANSFER_SEND_RELAY_OK = 4101,
    LOG_CODE_TRANSFER_RECV_DIRECT_FAIL = 4102,
    LOG_CODE_TRANSFER_RECV = 4103,
    LOG_CODE_TRANSFER_SEND_DIRECT_OK = 4104,
    LOG_CODE_CHAT_SEND_PANEL = 4161,   // a send panel not added
    LOG_CODE_CHAT_OFFER_PANEL = 4162,  // an offer panel not added
    LOG_CODE_CHAT_MAIL_BROWSER = 9805, // the chat window's mail button
    LOG_CODE_CHAT_OPEN_FILE = 9806,
    LOG_CODE_CHAT_OPEN_FOLDER = 9807,
    LOG_CODE_RICH_EDIT_LINK = 9814,    // a rich edit link that did not open
    LOG_CODE_RICH_EDIT_PICTURE = 9820, // "fail to insert picture(err:0x%08lX)"

    // benchmarks
    LOG_CODE_BENCH = 47777,
};

// Codes that more than one event carries (see above).
constexpr int LOG_CODES_SHARED[] = {831, 850, 852, 870, 871, 3000, 3040, 3041, 47777};

constexpr int LOG_CODES[] = {
    LOG_CODE_CONFIG_PARSE_ERROR,
    LOG_CODE_MESSAGE_REACHED,
    LOG_CODE_USER_SETTINGS_PARSE,
    LOG_CODE_AVATAR_CONFIG_PARSE,
    LOG_CODE_SOCKET_RECV_ERROR,
    LOG_CODE_SOCKET_RECV_CLOSED,
    LOG_CODE_RECV,
    LOG_CODE_PARSE_ERROR_REPORT,
    LOG_CODE_SEND,
    LOG_CODE_PRESENCE_REACHED,
    LOG_CODE_DISPATCH_MESSAGE,
    LOG_CODE_DISPATCH_OTHER,
    LOG_CODE_RECV_NETWORK_ERROR,
    LOG_CODE_SEND_NETWORK_ERROR,
    LOG_CODE_SEND_NETWORK_FAILED,
    LOG_CODE_XML_PARSE_FAILED,
    LOG_CODE_RECONNECT_CONNECT_FAIL,
    LOG_CODE_RECONNECT_IO_FAIL,
    LOG_CODE_CONNECT_FINISHED,
    LOG_CODE_SYSTEM_QUIT,
    LOG_CODE_DISCONNECTED_BY_OTHER,
    LOG_CODE_RECONNECT_FAILED,
    LOG_CODE_AUTH_SESSION,
    LOG_CODE_LOGIN_FAILURE,
    LOG_CODE_RECONNECT,
    LOG_CODE_CONNECTION_THREAD_RUNNING,
    LOG_CODE_RECONNECT_TOO_MANY,
    LOG_CODE_SET_OFFLINE,
    LOG_CODE_DISCONNECT_OFFLINE,
    LOG_CODE_CONNECT_RECONNECTED,
    LOG_CODE_CONNECT_RESULT,
    LOG_CODE_CONNECTION_THREAD_BUSY,
    LOG_CODE_RECONNECT_SESSION,
    LOG_CODE_RECONNECT_BUSY,
    LOG_CODE_RECONNECT_ENTER,
    LOG_CODE_RECONNECT_RUNNING,
    LOG_CODE_RELAY_CONNECT_FAIL,
    LOG_CODE_RELAY_SERVER,
    LOG_CODE_RELAY_SEND_FAIL,
    LOG_CODE_P2P_CONNECT_START,
    LOG_CODE_RELAY_REPLY,
    LOG_CODE_RELAY_REFUSED,
    LOG_CODE_P2P,
    LOG_CODE_P2P_ACCEPT_FAIL,
    LOG_CODE_MESSAGE_DB_OPEN,
    LOG_CODE_MESSAGE_DB_PREPARE,
    LOG_CODE_MESSAGE_DB_INSERT,
    LOG_CODE_MESSAGE_LOG_READ,
    LOG_CODE_HEADLINE_LIST_READ,
    LOG_CODE_BULLETIN_READ,
    LOG_CODE_BULLETIN_LIST_READ,
    LOG_CODE_HEADLINE_PREPARE,
    LOG_CODE_HEADLINE_READ,
    LOG_CODE_HEADLINE_INSERT,
    LOG_CODE_BULLETIN_PREPARE,
    LOG_CODE_BULLETIN_INSERT,
    LOG_CODE_NOTICE_DELETE,
    LOG_CODE_CHAT_DELIVERY,
    LOG_CODE_WEBMAIL_KEY_REPLY,
    LOG_CODE_WEBMAIL_KEY_RESULT,
    LOG_CODE_CLIENT_START,
    LOG_CODE_AVATAR_PUBLISH,
    LOG_CODE_CONNECTION_END,
    LOG_CODE_SETTINGS_GENERAL_PICTURE,
    LOG_CODE_SETTINGS_SERVER_PICTURE,
    LOG_CODE_SETTINGS_NOT_WRITTEN,
    LOG_CODE_SERVER_SET_NOT_WRITTEN,
    LOG_CODE_OPEN_CHAT,
    LOG_CODE_APPLY_STATUS,
    LOG_CODE_CHAT_NOT_CREATED,
    LOG_CODE_STATUS_CAPTION,
    LOG_CODE_CONTACT_TREE_BUILT,
    LOG_CODE_MODULE_TAB_BEYOND,
    LOG_CODE_CONTACT_STATUS,
    LOG_CODE_MAIL_COUNT,
    LOG_CODE_PROFILE_CARD,
    LOG_CODE_AVATAR_PREVIEW,
    LOG_CODE_OWN_PRESENCE,
    LOG_CODE_OWN_STATUS_TEXT,
    LOG_CODE_OWN_TREE_AVATAR,
    LOG_CODE_DISCUSSION_GROUP_MADE,
    LOG_CODE_INBOUND,
    LOG_CODE_LOGIN_TIMING,
    LOG_CODE_MAIN_BROWSER,
    LOG_CODE_BULLETIN_BROWSER,
    LOG_CODE_MODULE_ADDRESS_REFUSED,
    LOG_CODE_TREE_DOUBLE_CLICK,
    LOG_CODE_NOTICES_MAIL_BROWSER,
    LOG_CODE_NOTICES_HEADLINE_BROWSER,
    LOG_CODE_TREE_BT_DOUBLE_CLICK,
    LOG_CODE_RTC,
    LOG_CODE_BULLETIN_CAS_LOGIN,
    LOG_CODE_NOT_RTF,
    LOG_CODE_TREE_TRACE,
    LOG_CODE_CHAT_MAIL_BROWSER,
    LOG_CODE_HTML_TAB_BROWSER,
    LOG_CODE_NOTIFIER_OPEN_FAILED,
    LOG_CODE_NOTIFIER_APPROVAL_OPEN_FAILED,
    LOG_CODE_TASK_MESSAGE_LINK,
    LOG_CODE_HTML_VIEW_UNAVAILABLE,
    LOG_CODE_SENT_NOT_LOGGED,
    LOG_CODE_SEND_PICTURE_FAILED,
    LOG_CODE_SEND_TOO_LARGE,
    LOG_CODE_SEND_NOT_CARRIED,
    LOG_CODE_TRANSFER_SEND_RELAY,
    LOG_CODE_TRANSFER_SEND_RELAY_OK,
    LOG_CODE_TRANSFER_RECV_DIRECT_FAIL,
    LOG_CODE_TRANSFER_RECV,
    LOG_CODE_TRANSFER_SEND_DIRECT_OK,
    LOG_CODE_CHAT_SEND_PANEL,
    LOG_CODE_CHAT_OFFER_PANEL,
    LOG_CODE_CHAT_OPEN_FILE,
    LOG_CODE_CHAT_OPEN_FOLDER,
    LOG_CODE_RICH_EDIT_LINK,
    LOG_CODE_RICH_EDIT_PICTURE,
    LOG_CODE_BENCH,
};

static_assert(IdsDistinctExcept(LOG_CODES, LOG_CODES_SHARED), "two log events carry one code");

#endif
