// The key request of the webmail client: the GET of webmail_http.cpp with the
// reply read into a fixed buffer whatever length the server announces. Used
// only by webmail.cpp; the public HTTP interface is in webmail.h.
#ifndef VANTRI_ENGINE_WEBMAIL_HTTP_H
#define VANTRI_ENGINE_WEBMAIL_HTTP_H

// GET of path like WebmailHttpGet, reading up to WEBMAIL_KEY_BUFFER_SIZE bytes
// into a zero-filled buffer of that size plus a NUL. Returns the buffer with
// *bytesRead set, or NULL when the request fails (ERR_NETWORK), or nothing or
// less than the announced length arrived (WEBMAIL_ERR_REPLY). The caller
// frees it.
char* WebmailHttpGetKeyReply(const char* path, int* bytesRead);

#endif
