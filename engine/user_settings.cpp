// user.xml: the per-user settings file in users\<jid>\conf. Read and written
// on the UI thread (logon, settings dialog).
#include "engine/user_settings.h"

#include <stdlib.h>
#include <string.h>

#include <iconv.h>
#include <tinyxml.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/user_files.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "foundation/xml_nesting.h"

// The element's text as the parser decoded it (NULL when it has none).
static const char* ElementText(const TiXmlElement* element)
{
    const char* text = element->GetText();
    // An element without text yields "", so an empty USER_XMPP_PORT sets the port to 0 through
    // atoi and an empty STATUS stores an empty text.
    return text != NULL ? text : "";
}

bool UserSettingsLoad(const char* jid, UserSettings* settings)
{
    if (settings == NULL || jid == NULL)
        return false;
    StrAssign(&settings->jid, jid);
    // The old path is dropped before the jid check, so after a refused jid path stays NULL and
    // UserSettingsSave writes nothing.
    free(settings->path);
    settings->path = NULL;
    if (!JidIsSafeFolderName(jid))
        return false; // such a jid names no folder of ours
    settings->path = StrPrintf("%s\\users\\%s\\conf\\user.xml", g_exeDir, jid);
    if (settings->path == NULL)
        return false;
    char* text = ReadWholeFile(settings->path);
    if (text == NULL)
        return false;
    TiXmlDocument document;
    bool parsed = XmlParseBounded(&document, text, TIXML_ENCODING_UTF8);
    // The parsed document holds its own copies of the values, so the file text is freed before the
    // tree is read.
    free(text);
    if (!parsed) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_USER_SETTINGS_PARSE,
                 "Error in ServerConfig file(%s): %s", settings->path, document.ErrorDesc());
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (root == NULL)
        return false;
    // A root with another name still returns true, with the fields unchanged.
    if (StrICompare(root->Value(), "USER") == 0) {
        for (const TiXmlElement* child = root->FirstChildElement(); child != NULL;
             child = child->NextSiblingElement()) {
            // Unknown children are skipped and a repeated child overwrites the earlier value; a
            // port text such as "abc" gives 0.
            if (StrICompare(child->Value(), "USER_XMPP_SERVER") == 0)
                StrAssign(&settings->xmppServer, ElementText(child));
            else if (StrICompare(child->Value(), "USER_XMPP_PORT") == 0)
                settings->xmppPort = atoi(ElementText(child));
            else if (StrICompare(child->Value(), "STATUS") == 0)
                StrAssign(&settings->statusText, ElementText(child));
        }
    }
    return true;
}

int UserSettingsSave(UserSettings* settings)
{
    if (settings == NULL || settings->path == NULL)
        return 0;
    char* server = XmlEscape(settings->xmppServer != NULL ? settings->xmppServer : "");
    char* status = XmlEscape(settings->statusText != NULL ? settings->statusText : "");
    char* text = StrPrintf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<USER>\r\n"
                           "<USER_XMPP_SERVER>%s</USER_XMPP_SERVER>\r\n"
                           "<USER_XMPP_PORT>%d</USER_XMPP_PORT>\r\n"
                           "<STATUS>%s</STATUS>\r\n</USER>",
                           server != NULL ? server : "", settings->xmppPort, status != NULL ? status : "");
    // The file is written only when all three texts were built; otherwise nothing is written and 1
    // is still returned.
    if (text != NULL && server != NULL && status != NULL)
        UserFileReplace(settings->path, text, (int)strlen(text)); // a failure keeps the old file
    free(server);
    free(status);
    free(text);
    return 1;
}

char* UserStatusToGbk(UserSettings* settings)
{
    if (settings == NULL || settings->statusText == NULL)
        return NULL;
    size_t length = strlen(settings->statusText);
    iconv_t converter = iconv_open("GBK", "UTF-8");
    if (converter == (iconv_t)-1)
        return NULL;
    // GBK never needs more bytes than UTF-8 for the same text; +1 keeps a NUL.
    char* out = (char*)SysAllocZero((int)(length * 2 + 1));
    // An empty status skips iconv and returns a new empty text, not NULL.
    if (out != NULL && length > 0) {
        const char* in = settings->statusText;
        size_t inLeft = length;
        char* cursor = out;
        // One byte less than allocated, so the zeroed last byte ends the text: a 3-byte status
        // gets a 7-byte buffer and 6 bytes of room.
        size_t outLeft = length * 2;
        // Any input iconv cannot convert fails the whole call and gives NULL rather than a partial
        // text.
        if (iconv(converter, &in, &inLeft, &cursor, &outLeft) == (size_t)-1) {
            free(out);
            out = NULL;
        }
    }
    iconv_close(converter);
    return out;
}

void UserSettingsClear(UserSettings* settings)
{
    if (settings == NULL)
        return;
    free(settings->xmppServer);
    free(settings->statusText);
    free(settings->path);
    free(settings->jid);
    // Zeroing also resets xmppPort and the three login limits and leaves path NULL, so
    // UserSettingsSave on a cleared record writes nothing.
    memset(settings, 0, sizeof(*settings));
}
