// The contact search walk.
#include "shell/contact_search.h"

#include "engine/roster_store.h"
#include "foundation/list.h"
#include "foundation/strings.h"

int ContactSearchCollect(const char* text, const char* ownJid, std::vector<RosterContact*>* matches)
{
    // A NULL matches also returns 0, without walking the store.
    if (text == NULL || text[0] == '\0' || matches == NULL)
        return 0;
    // The count is taken relative to the size on entry, so entries already in matches stay and are
    // not counted.
    size_t before = matches->size();
    RosterStoreLock();
    for (ListNode* node = MainRosterStore.allUsers; node != NULL; node = node->next) {
        RosterContact* contact = (RosterContact*)node->value;
        if (contact == NULL || contact->jid == NULL)
            continue;
        if (ownJid != NULL && StrICompare(contact->jid, ownJid) == 0)
            continue;
        // A contact with a NULL name is matched on its jid alone.
        if ((contact->name != NULL && StrIFind(contact->name, text) != NULL) || StrIFind(contact->jid, text) != NULL)
            matches->push_back(contact);
    }
    RosterStoreUnlock();
    return (int)(matches->size() - before);
}
