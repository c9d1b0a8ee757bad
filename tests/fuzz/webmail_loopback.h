// A webmail server stand-in inside the fuzzing worker: a thread that
// accepts on 127.0.0.1 and answers every key request ("getmd5sid1") with a
// fixed key and every other request with the reply the fuzzer set, whole
// (when it starts with "HTTP/") or as the body of a 200 reply with its
// length. One connection at a time; each is closed after its reply.
#ifndef VANTRI_TESTS_FUZZ_WEBMAIL_LOOPBACK_H
#define VANTRI_TESTS_FUZZ_WEBMAIL_LOOPBACK_H

#include <string>

// Starts the stand-in once; returns its port, 0 when it cannot listen.
int WebmailLoopbackStart(void);

// The reply for the next requests (copied).
void WebmailLoopbackSetReply(const std::string& reply);

#endif
