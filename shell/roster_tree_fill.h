/*
 * roster_tree_fill.h - the one walk that fills a tree from a contact store's
 * departments: the main window's contact tree, the add-friend dialog, the
 * discussion-group picker and the history viewer each say through a sink
 * what a department and a person become; the walk takes the locks and keeps
 * the order (a department's people first, then its sub-departments).
 */
#ifndef VANTRI_SHELL_ROSTER_TREE_FILL_H
#define VANTRI_SHELL_ROSTER_TREE_FILL_H

#include "classlib/classlib.h"
#include "engine/roster_store.h"

class RosterTreeSink {
public:
    virtual ~RosterTreeSink() {}
    // The row of group under parent (NULL: at the top); NULL leaves the
    // group and everything below it out.
    virtual HTREEITEM AddGroup(HTREEITEM parent, const RosterGroup* group) = 0;
    // Whether the walk visits the people (AddMember); the departments alone
    // otherwise.
    virtual BOOL WantsMembers() const { return FALSE; }
    // A person (with a jid) of the department whose row is parent.
    virtual void AddMember(HTREEITEM parent, const RosterContact* contact)
    {
        (void)parent;
        (void)contact;
    }
    // After the people and sub-departments of group went in under item;
    // top: a top-level department.
    virtual void GroupFilled(HTREEITEM item, const RosterGroup* group, BOOL top)
    {
        (void)item;
        (void)group;
        (void)top;
    }
};

struct RosterTreeFillResult {
    int topLevel;      // top-level departments that got a row
    HTREEITEM lastTop; // the last of them (NULL: none)
};

// Walks the departments below root depth first, under the store lock and
// each department's own lock (both re-entrant: a caller may hold them).
// A NULL root or sink fills nothing.
RosterTreeFillResult RosterTreeFill(RosterGroup* root, RosterTreeSink* sink);

#endif
