// A message received from a peer, written to the message log as the inbound
// path writes it: the row that the chat window's history tab and the
// history viewer show. Shared by their tests.
#ifndef VT_CONVERSATION_TESTS_HISTORY_RECEIVED_ROW_H
#define VT_CONVERSATION_TESTS_HISTORY_RECEIVED_ROW_H

#include <string>

#include <gtest/gtest.h>

struct Account;

// Reads a message from from (a full jid) with body as it came (GBK) and the
// vtraction type action (NULL: none) as the inbound path does, and logs it
// to account's message log. A received plain text or notice is kept as RTF
// with body type 0; the result names the first step that went otherwise.
::testing::AssertionResult LogReceivedRow(Account* account, const char* from, const std::string& body,
                                          const char* action);

#endif
