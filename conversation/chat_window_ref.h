// A chat window as the layers below the conversation windows hold it: the
// engine's opaque ChatWindowRef (the ChatWindowTable's values, the shell's
// hooks), and the chat window of one. Every chat window is a CChat.
#ifndef VANTRI_CONVERSATION_CHAT_WINDOW_REF_H
#define VANTRI_CONVERSATION_CHAT_WINDOW_REF_H

#include "engine/client_context.h"

class CChat;

inline ChatWindowRef* ChatWindowRefOf(CChat* chat) { return reinterpret_cast<ChatWindowRef*>(chat); }
inline CChat* ChatOf(ChatWindowRef* ref) { return reinterpret_cast<CChat*>(ref); }

#endif
