// Reports of chat messages that did not reach their peer (see
// chat_delivery.h).
#include "engine/chat_delivery.h"

#include <stdlib.h>
#include <string.h>

#include "engine/client_context.h"
#include "engine/iq_dispatcher.h"
#include "engine/jid.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "foundation/zip_base64.h"

void ChatDeliveryNoticeFree(ChatDeliveryNotice* notice)
{
    if (notice == NULL)
        return;
    free(notice->peer);
    free(notice->id);
    free(notice->body);
    free(notice->condition);
    free(notice);
}

// The value of attribute name (name="value") in a stanza's start tag, as a
// new text; NULL when absent.
static char* StartTagAttribute(const char* stanza, const char* name)
{
    const char* end = strchr(stanza, '>');
    char* pattern = StrPrintf(" %s=\"", name);
    const char* at = pattern != NULL ? strstr(stanza, pattern) : NULL;
    char* value = NULL;
    if (at != NULL && end != NULL && at < end) {
        const char* start = at + strlen(pattern);
        const char* close = strchr(start, '"');
        if (close != NULL && close < end) {
            value = (char*)SysAllocZero((int)(close - start) + 1);
            if (value != NULL)
                memcpy(value, start, (size_t)(close - start));
        }
    }
    free(pattern);
    return value;
}

// UTF-8 text as a new GBK text (characters GBK lacks become "?").
static char* Utf8ToGbk(const char* utf8)
{
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    wchar_t* wide = wideLength > 0 ? (wchar_t*)SysAllocZero(wideLength * (int)sizeof(wchar_t)) : NULL;
    if (wide == NULL)
        return NULL;
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, wideLength);
    int length = WideCharToMultiByte(936, 0, wide, -1, NULL, 0, NULL, NULL);
    char* text = length > 0 ? (char*)SysAllocZero(length) : NULL;
    if (text != NULL)
        WideCharToMultiByte(936, 0, wide, -1, text, length, NULL, NULL);
    free(wide);
    return text;
}

char* ChatStanzaBody(const char* stanza)
{
    if (stanza == NULL)
        return NULL;
    const char* open = strstr(stanza, "<body>");
    const char* close = open != NULL ? strstr(open, "</body>") : NULL;
    if (close == NULL)
        return NULL;
    const char* start = open + 6;
    char* escaped = (char*)SysAllocZero((int)(close - start) + 1);
    if (escaped == NULL)
        return NULL;
    memcpy(escaped, start, (size_t)(close - start));
    char* body = XmlUnescape(escaped);
    free(escaped);
    char* compress = StartTagAttribute(stanza, "compress");
    char* orglen = StartTagAttribute(stanza, "orglen");
    char* text = NULL;
    if (body != NULL && compress != NULL && StrICompare(compress, "zip") == 0 && orglen != NULL && atoi(orglen) > 0) {
        // Packed bodies carry the chat window's GBK bytes.
        text = UnzipBase64((int)strlen(body), body, atoi(orglen));
    } else if (body != NULL) {
        text = Utf8ToGbk(body);
    }
    free(orglen);
    free(compress);
    free(body);
    return text;
}

// Posts a notice of message id to peer's chat window, or to the main window
// when the peer has none.
static void PostNotice(const char* peer, const char* id, const char* body, const char* condition, int kept,
                       int arrived)
{
    // The chat window is kept under the peer's bare jid.
    char* bare = JidBareCopy(peer);
    ChatWindowRef* chat = bare != NULL ? FindChatWindow(bare) : NULL;
    free(bare);
    ChatWindowPoster post = g_postToChatWindow;
    if (chat != NULL && post == NULL)
        return;
    ChatDeliveryNotice* notice = (ChatDeliveryNotice*)SysAllocZero((int)sizeof(ChatDeliveryNotice));
    if (notice == NULL)
        return;
    notice->peer = StrDup(peer);
    notice->id = id != NULL ? StrDup(id) : NULL;
    notice->body = body != NULL ? StrDup(body) : NULL;
    notice->condition = condition != NULL ? StrDup(condition) : NULL;
    notice->kept = kept;
    notice->arrived = arrived;
    // Without a chat window (closed since, or an automatic reply) the main
    // window opens one for the notice, so that the sender is told.
    BOOL posted = chat != NULL ? post(chat, WM_IM_MSGFAILED, 0, (LPARAM)notice)
                               : PostToMainWindow(WM_IM_MSGFAILED, 0, (LPARAM)notice);
    if (!posted)
        ChatDeliveryNoticeFree(notice);
}

void ChatDeliveryReport(const char* peer, const char* id, const char* body, const char* condition, bool kept)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_CHAT_DELIVERY,
             "message %s to %s not delivered (%s)%s", id != NULL ? id : "", peer != NULL ? peer : "",
             condition != NULL ? condition : "no receipt", kept ? ", kept for a later try" : ", given up");
    PostNotice(peer, id, body, condition, kept ? 1 : 0, 0);
}

void ChatDeliveryReportArrived(const char* peer, const char* id, const char* body)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_CHAT_DELIVERY,
             "message %s to %s delivered after it was given up", id != NULL ? id : "", peer != NULL ? peer : "");
    PostNotice(peer, id, body, NULL, 0, 1);
}
