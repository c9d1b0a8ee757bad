/*
 * contact_menu.cpp - the contact tree's context menu choice (contact_menu.h).
 */
#include "shell/contact_menu.h"

#include "res/resource.h"

const char kFriendRowPath[] = "myfriend";

UINT ContactMenuOf(const ContactTreeItem* record, const ContactMenuFacts& facts)
{
    // Placeholder rows and NULL records get no menu.
    if (record == NULL || record->placeholder)
        return 0;
    if (record->isUser) {
        if (record->jid.empty())
            return 0;
        if (facts.ownEntry)
            return IDR_MENU_OWN_ENTRY;
        // Only a path equal to "myfriend" gives the friend menu; any other user row gets the
        // contact menu.
        return record->path == kFriendRowPath ? IDR_MENU_FRIEND : IDR_MENU_CONTACT;
    }
    // A group row needs both facts; if either is missing, it gets 0.
    return facts.departmentHasMembers && facts.mayCreateGroups ? IDR_MENU_DEPARTMENT : 0;
}
