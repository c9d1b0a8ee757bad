// The logon's message for a login the server cannot complete (the reasons of
// engine/login_failure.h): each names what the server lacks, and none is the
// wrong-password message. Pure function; any thread.
#ifndef VANTRI_SHELL_LOGON_FAILURE_TEXT_H
#define VANTRI_SHELL_LOGON_FAILURE_TEXT_H

// The message box text for reason (a LoginFailure); a general text for any
// other value. Never NULL; static text.
const wchar_t* LogonFailureText(int reason);

#endif
