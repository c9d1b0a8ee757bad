// The main window's two sources of URL commands, as text: the launcher's
// WM_COPYDATA block (GBK) and the client's own command line (taken wide from
// the system and converted to GBK, whatever the system's code page). Both end
// up as a GBK text with one leading and one trailing double quote stripped,
// which is then parsed and run (url_command.h).
#ifndef VANTRI_SHELL_COMMAND_LINE_TEXT_H
#define VANTRI_SHELL_COMMAND_LINE_TEXT_H

#include <windows.h>

// New NUL-terminated heap copy of a WM_COPYDATA block from the launcher: at
// most cbData bytes, stopping at the first NUL inside them. NULL for a NULL
// record, a dwData other than 0 (not the launcher's command line), a NULL
// block or a cbData of 0, or when memory runs out (ERR_MEMORY recorded). The
// caller frees it.
char* CopyDataCommandText(const COPYDATASTRUCT* data);

// Strips one leading and one trailing double quote from text in place (each
// when present); returns text (NULL for NULL).
char* StripEnclosingQuotes(char* text);

// Strips the quotes of text (the caller's own copy, changed in place), parses
// it as a scheme URL and runs it; what does not parse is dropped. Returns 0
// when a command was run, 1 when the text was no command.
int RunCommandLineText(char* text);

#endif
