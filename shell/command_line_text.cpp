// Command-line texts from the launcher and the own command line (see
// command_line_text.h).
#include "shell/command_line_text.h"

#include <stdlib.h>
#include <string.h>

#include "foundation/foundation.h"
#include "shell/url_command.h"

char* CopyDataCommandText(const COPYDATASTRUCT* data)
{
    if (data == NULL || data->dwData != 0 || data->lpData == NULL || data->cbData == 0)
        return NULL;
    const char* bytes = (const char*)data->lpData;
    size_t length = 0;
    // The scan is bounded by cbData, so a block that is not NUL-terminated is cut at its size, and
    // one with an inner NUL stops there: "ab\0cd" with cbData 5 gives "ab".
    while (length < data->cbData && bytes[length] != 0)
        length++;
    char* text = (char*)malloc(length + 1);
    if (text == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    memcpy(text, bytes, length);
    text[length] = 0;
    return text;
}

char* StripEnclosingQuotes(char* text)
{
    if (text == NULL)
        return NULL;
    size_t length = strlen(text);
    // The trailing quote goes first so that length no longer counts it. The memmove of length
    // bytes then moves the rest and its NUL left by one: "\"x\"" gives length 2, then "x". A lone
    // quote becomes empty.
    if (length > 0 && text[length - 1] == '"')
        text[--length] = 0;
    if (text[0] == '"')
        memmove(text, text + 1, length);
    return text;
}

int RunCommandLineText(char* text)
{
    UrlCommand* command = ParseSchemeUrl(StripEnclosingQuotes(text));
    // A text that does not parse as a scheme URL is dropped and returns 1. The text stays the
    // caller's to free either way.
    if (command == NULL)
        return 1;
    RunUrlCommand(command);
    FreeUrlCommand(command);
    return 0;
}
