/*
 * roster_tree_fill.cpp - the walk over a store's departments
 * (roster_tree_fill.h).
 */
#include "shell/roster_tree_fill.h"

#include "foundation/list.h"

// The people and sub-departments of group under item; depth bounds a
// store whose paths loop.
static void FillGroup(RosterGroup* group, HTREEITEM item, RosterTreeSink* sink, int depth)
{
    // The group's lock covers both its member list and its child list, so neither list changes
    // while the sink is called. A child locks again while its parent is still locked.
    RosterGroupLock(group);
    if (sink->WantsMembers()) {
        for (ListNode* node = group->members; node != NULL; node = node->next) {
            const RosterContact* contact = (const RosterContact*)node->value;
            if (contact != NULL && contact->jid != NULL)
                sink->AddMember(item, contact);
        }
    }
    // Once depth reaches 256, no children are visited, so a store whose paths loop stops after 256
    // levels instead of recursing without end. The group's own members are still added at that
    // depth.
    for (ListNode* node = group->children; node != NULL && depth < 256; node = node->next) {
        RosterGroup* child = (RosterGroup*)node->value;
        if (child == NULL)
            continue;
        HTREEITEM childItem = sink->AddGroup(item, child);
        if (childItem == NULL)
            continue;
        FillGroup(child, childItem, sink, depth + 1);
        // GroupFilled comes after the recursion, so the sink sees a department only once every row
        // below it exists. Nested departments pass FALSE for top.
        sink->GroupFilled(childItem, child, FALSE);
    }
    RosterGroupUnlock(group);
}

RosterTreeFillResult RosterTreeFill(RosterGroup* root, RosterTreeSink* sink)
{
    RosterTreeFillResult result = {0, NULL};
    if (root == NULL || sink == NULL)
        return result;
    // The store lock comes before the root's lock. Every group lock below is taken while both are
    // held.
    RosterStoreLock();
    RosterGroupLock(root);
    for (ListNode* node = root->children; node != NULL; node = node->next) {
        RosterGroup* group = (RosterGroup*)node->value;
        if (group == NULL)
            continue;
        HTREEITEM item = sink->AddGroup(NULL, group);
        if (item == NULL)
            continue;
        FillGroup(group, item, sink, 1);
        sink->GroupFilled(item, group, TRUE);
        // Only departments that got a row count. One whose AddGroup returned NULL neither counts
        // nor becomes lastTop.
        result.topLevel++;
        result.lastTop = item;
    }
    RosterGroupUnlock(root);
    RosterStoreUnlock();
    return result;
}
