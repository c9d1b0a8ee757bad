// The walk behind the contact search: every user of the directory whose name
// or, failing that, jid contains a text, ignoring only the case of ASCII
// letters (GBK bytes compare as they are). The search pop-up lists what it
// finds; the benchmark times it alone. Any thread.
#ifndef VANTRI_SHELL_CONTACT_SEARCH_H
#define VANTRI_SHELL_CONTACT_SEARCH_H

#include <vector>

struct RosterContact;

// Appends to matches, in the order of MainRosterStore's all-users list, each
// contact whose name or jid contains text (GBK), skipping nodes without a
// contact and the contact whose jid equals ownJid (ignoring ASCII case; NULL:
// nobody is skipped). The walk holds the store lock, so users the receive
// thread appends meanwhile come in whole or not at all; the records stay
// the store's. Returns the number appended; 0 for a NULL or empty text.
int ContactSearchCollect(const char* text, const char* ownJid, std::vector<RosterContact*>* matches);

#endif
