// Logins that cannot succeed against the server that was reached: it offers
// no digest authentication (only a plain password, which this client does not
// send), it refuses the query for the authentication fields or the
// authentication itself with an error that is not a wrong password or a
// conflict, or it refuses the organisation's directory queries after the
// authentication (a server without the organisation's extensions). The login
// chain ends the stream and tells the logon why, so that the user is told
// what is missing instead of "wrong password" or nothing. Receive thread.
#ifndef VANTRI_ENGINE_LOGIN_FAILURE_H
#define VANTRI_ENGINE_LOGIN_FAILURE_H

#include <windows.h>
#include <msxml2.h>

// Why the login cannot succeed (the argument of XMPP_EV_LOGIN_IMPOSSIBLE).
enum LoginFailure {
    LOGIN_FAILURE_NO_DIGEST = 1,          // the authentication fields offer no digest
    LOGIN_FAILURE_AUTH_QUERY_REFUSED = 2, // the query for the authentication fields was answered with an error
    LOGIN_FAILURE_AUTH_REFUSED = 3,       // the authentication was refused, but not as not-authorized or conflict
    LOGIN_FAILURE_DIRECTORY_REFUSED = 4   // a directory query of the login chain was answered with an error
};

// Log code of the entry XMPPLoginImpossible writes.

// The reason's name in the log ("no digest", ...); "unknown" for other values.
const char* LoginFailureName(int reason);

// Ends a login that cannot succeed: logs the reason with what the server said
// (detail: the error condition of answer's errorPath, or the fields it
// offered; either may be NULL), ends the stream (XMPPCloseAndDisconnect) and
// fires XMPP_EV_LOGIN_IMPOSSIBLE with the reason as argument.
void XMPPLoginImpossible(int reason, IXMLDOMDocument2* answer, const wchar_t* errorPath, const char* detail);

#endif
