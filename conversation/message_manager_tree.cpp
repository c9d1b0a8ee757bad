/*
 * message_manager_tree.cpp - the viewer's contact tree: "其他部门" with the
 * friends outside the departments, then every department with its users
 * and sub-departments, read from the main contact store.
 */
#include "conversation/message_manager.h"

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "foundation/list.h"
#include "shell/roster_tree_fill.h"
#include "shell/tree_defs.h"

// The departments with their people; an empty sub-department gets the
// placeholder row.
class HistoryDepartments : public RosterTreeSink {
public:
    explicit HistoryDepartments(CTreeCtrlBT& tree) : m_tree(tree) {}
    HTREEITEM AddGroup(HTREEITEM parent, const RosterGroup* group) override
    {
        return m_tree.AddItem(CString::FromGbk(group->name), parent, group->fullPath != NULL ? group->fullPath : "",
                              NULL, NULL, FALSE, 0);
    }
    BOOL WantsMembers() const override { return TRUE; }
    void AddMember(HTREEITEM parent, const RosterContact* contact) override
    {
        CString name = CString::FromGbk(contact->name != NULL && contact->name[0] != '\0' ? contact->name
                                                                                          : contact->jid);
        m_tree.AddItem(name, parent, contact->storePath != NULL ? contact->storePath : "", contact->jid, name, TRUE,
                       IDB_GD_ONLINE);
    }
    void GroupFilled(HTREEITEM item, const RosterGroup* group, BOOL top) override
    {
        (void)group;
        if (!top && m_tree.GetChildItem(item) == NULL)
            m_tree.AddItem(TREE_PLACEHOLDER_TEXT, item, "", NULL, NULL, TRUE, 0);
    }

private:
    CTreeCtrlBT& m_tree;
};

// Adds "其他部门" as the first root row before anything else, so the departments that RosterTreeFill
// adds follow it and the outside friends can later be hung under the saved m_otherContactsItem
// handle.
void CMessageManager::FillTree()
{
    m_otherContactsItem = m_tree.AddItem(L"其他部门", NULL, "", NULL, NULL, FALSE, 0);
    HistoryDepartments departments(m_tree);
    // RosterTreeFill walks MainRosterStore.root through the sink's AddGroup, AddMember and
    // GroupFilled. Only the last top-level department it reports is expanded; when it reports
    // NULL, nothing is expanded.
    HTREEITEM lastTop = RosterTreeFill(MainRosterStore.root, &departments).lastTop;
    if (lastTop != NULL)
        m_tree.Expand(lastTop, TVE_EXPAND);
    m_tree.EnsureVisible(m_otherContactsItem);

    // Friends outside the departments, the user first named with "(我)".
    const char* own = NULL;
    char* ownName = NULL;
    // Without a context or an account, own stays NULL and ownName stays NULL, so no friend row
    // gets the "(我)" suffix.
    if (g_clientContext != NULL && g_clientContext->account != NULL) {
        if (g_clientContext->account->jidParts != NULL)
            own = g_clientContext->account->jidParts->bareJid;
        // AccountNameCopy hands back a heap copy, and the free after the loop releases it. Both
        // free(NULL) and an empty name are handled.
        ownName = AccountNameCopy(g_clientContext->account);
    }
    // The friend list and the department lookup are read under the store lock. No path leaves the
    // loop early, so the unlock after it always runs.
    RosterStoreLock();
    for (ListNode* node = MainRosterStore.friends; node != NULL; node = node->next) {
        RosterContact* contact = (RosterContact*)node->value;
        // Friends that RosterFindDeptContact finds in a department were already added under that
        // department by RosterTreeFill, so they are skipped here to avoid listing them twice.
        if (contact == NULL || contact->jid == NULL || RosterFindDeptContact(contact->jid) != NULL)
            continue;
        CString name = CString::FromGbk(contact->name != NULL && contact->name[0] != '\0' ? contact->name
                                                                                          : contact->jid);
        // The bare jid is compared without regard to case, so an own jid "Me@Host" matches a
        // friend "me@host".
        BOOL isOwn = own != NULL && StrICompare(own, contact->jid) == 0;
        if (isOwn) {
            // The account name replaces the roster name only when it is non-empty. For example,
            // account name "张三" gives "张三(我)"; an empty account name keeps the roster name, or the
            // jid, and adds "(我)".
            if (ownName != NULL && ownName[0] != '\0')
                name = CString::FromGbk(ownName);
            name += L"(我)";
        }
        m_tree.AddItem(name, m_otherContactsItem, contact->storePath != NULL ? contact->storePath : "",
                       contact->jid, name, TRUE, isOwn ? IDB_PERSON_OFFLINE : IDB_GD_ONLINE);
    }
    RosterStoreUnlock();
    free(ownName);
}
