// The presence stanza of each of the user's own states: the one table that
// the status commands, the status text editor, the re-applied status after a
// reconnection and the roster refresh all send from. Any thread.
#ifndef VANTRI_ENGINE_OWN_PRESENCE_H
#define VANTRI_ENGINE_OWN_PRESENCE_H

// The presence type and show of an AccountStatus: offline type "unavailable",
// invisible type "invisible", busy show "dnd", away show "away", online and
// any other value neither (NULL). Both pointers must be valid; the texts are
// static.
void OwnPresenceOf(int status, const char** type, const char** show);

// Queues the presence of status with the user's status text (the Account's
// settings, UTF-8; none without settings). Returns XMPPSendPresence's result.
int XMPPSendStatusPresence(int status);

// The same for the Account's state now (nothing is sent without an Account).
int XMPPSendOwnPresence(void);

#endif
