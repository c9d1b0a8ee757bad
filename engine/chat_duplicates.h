// Copies of one-to-one chat messages: a sender whose line dropped writes the
// messages it has no receipt for once more after its session is resumed
// (chat_outbox.h), so a message can arrive twice. The engine remembers the
// sender and id of the last CHAT_DUPLICATES_REMEMBERED chat messages; a copy
// is not handed on again, but its receipt is answered again (the first copy's
// receipt may be what the drop swallowed).
// Threads: the connection thread (router); one lock.
#ifndef VANTRI_ENGINE_CHAT_DUPLICATES_H
#define VANTRI_ENGINE_CHAT_DUPLICATES_H

// A sender writes an unanswered message again for up to about three minutes
// (chat_outbox.h); this many messages cover that span even at a few hundred
// messages a second (a few MB).
#define CHAT_DUPLICATES_REMEMBERED 32768

// true when a chat message from sender with id was seen before (it is then a
// copy); otherwise remembers it and returns false. A NULL or empty id or
// sender is never a copy.
bool ChatMessageSeenBefore(const char* sender, const char* id);

#endif
