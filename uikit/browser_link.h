/*
 * browser_link.h - opening a clicked rich-edit link in the system browser.
 *
 * Link texts come from other people's messages, so only web and mail
 * addresses are handed to the shell ("http://", "https://", "ftp://",
 * "mailto:", "www."); any other text (a program, a path, another scheme) is
 * refused and logged instead of run. UI thread.
 */
#ifndef VANTRI_UIKIT_BROWSER_LINK_H
#define VANTRI_UIKIT_BROWSER_LINK_H

#include <windows.h>

// TRUE when text is an address the browser may open (see above).
BOOL IsBrowserLink(LPCWSTR text);

// Opens text with ShellExecuteW "open", SW_SHOWNORMAL when IsBrowserLink;
// a result of 32 or less is logged at level 1 as "fail to open
// browser(err:%d)" with logCode. Returns the shell's result, or 0 for a
// refused text (logged with logCode, nothing opened).
INT_PTR OpenInBrowser(LPCWSTR text, int logCode);

// Replaces the shell call (tests); NULL restores ShellExecuteW.
typedef INT_PTR (*BrowserOpenFunction)(LPCWSTR url);
void SetBrowserOpenFunction(BrowserOpenFunction function);

#endif
