// ChatLogText: an RTF chat body's text for the message log.
#include "shell/chat_log_text.h"

#include "docformat/rtf_to_text.h"
#include "foundation/strings.h"

char* ChatLogText(const char* rtf)
{
    char* text = ConvertRtfToText(rtf);
    // Right first: a text of white space only then becomes empty.
    return StrTrimLeft(" \t\r\n", StrTrimRight(" \t\r\n", text));
}
