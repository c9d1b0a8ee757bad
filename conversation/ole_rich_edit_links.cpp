/*
 * ole_rich_edit_links.cpp - COleRichEditCtrl's registered links: appending,
 * blanking, and reporting clicks to the owner window (or opening the
 * browser for links nobody registered).
 */
#include "conversation/ole_rich_edit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/log_codes.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"
#include "uikit/browser_link.h"

// Log code of a failed or refused browser start from a conversation view.

void COleRichEditCtrl::SetSelectionLink(BOOL link)
{
    CHARFORMAT2W format;
    memset(&format, 0, sizeof(format));
    format.dwMask = CFM_LINK;
    format.dwEffects = link ? CFE_LINK : 0;
    SetSelectionCharFormat(format);
}

void COleRichEditCtrl::EndLinkBeforeAppend()
{
    // Reading the insertion point's format is cheap; setting one makes the
    // rich edit search all its formats, which grow with the text.
    CHARFORMAT2W format;
    memset(&format, 0, sizeof(format));
    GetSelectionCharFormat(format);
    if ((format.dwMask & CFM_LINK) == 0 || (format.dwEffects & CFE_LINK) != 0)
        SetSelectionLink(FALSE);
}

static char* NewKey(int start, int end)
{
    char key[32];
    snprintf(key, sizeof(key), "%d-%d", start, end);
    return SysStrDup(key);
}

// The link is made from the end of the text, never from the user's
// selection: the end is selected first and the link effect is set on the
// appended range itself.
int COleRichEditCtrl::AppendLink(const char* text, const char* payload, int type)
{
    if (text == NULL || text[0] == 0)
        return 0;
    if (!LockStream())
        return 0;
    int length = (int)strlen(text);
    if (FillStreamIn(text, length)) {
        SetSel(-1, -1);
        long start = 0, end = 0, ignored = 0;
        GetSel(start, ignored);
        SetSelectionLink(TRUE);
        StreamInSelection(SF_TEXT);
        GetSel(end, ignored);
        SetSel(start, end);
        SetSelectionLink(TRUE);
        SetSel(end, end);
        PostScrollToBottom();
        SetSelectionLink(FALSE); // later text is no link
        LinkRecord* link = (LinkRecord*)calloc(1, sizeof(LinkRecord));
        char* key = NewKey((int)start, (int)end);
        char* copy = payload != NULL ? SysStrDup(payload) : NULL;
        ListNode* node = NULL;
        if (link != NULL && key != NULL && (payload == NULL || copy != NULL) &&
            HashPut(m_links, key, link, HASH_CLIENT_FLAGS) != NULL) {
            node = ListAppend(m_linkList, link);
            if (node == NULL)
                HashRemove(m_links, key, HASH_CLIENT_FLAGS);
        }
        if (node == NULL) {
            SetError(ERR_MEMORY, NULL);
            free(link);
            free(key);
            free(copy);
        } else {
            *link = LinkRecord{key, type, copy, 0, (int)start, (int)end};
            if (m_linkList == NULL)
                m_linkList = node;
        }
    }
    UnlockStream();
    return 0;
}

int COleRichEditCtrl::RemoveLink(const char* key)
{
    if (key == NULL || !LockStream())
        return 0;
    LinkRecord* link = (LinkRecord*)HashGet(m_links, key, HASH_CLIENT_FLAGS);
    if (link != NULL) {
        int count = link->end - link->start;
        char* blanks = (char*)malloc((size_t)count + 1);
        if (blanks != NULL) {
            memset(blanks, ' ', (size_t)count);
            if (count > 0 && FillStreamIn(blanks, count)) {
                SetSel(link->start, link->end);
                SetSelectionLink(FALSE);
                StreamInSelection(SF_TEXT);
                SetSel(link->start, link->end);
                SetSelectionLink(FALSE);
                SetSel(link->end, link->end);
            }
            free(blanks);
        }
        HashRemove(m_links, key, HASH_CLIENT_FLAGS);
        m_linkList = ListHead(ListRemove(link, m_linkList));
        free(link->key);
        free(link->payload);
        free(link);
    }
    UnlockStream();
    return 0;
}

const LinkRecord* COleRichEditCtrl::FindLink(const char* key)
{
    if (key == NULL || !LockStream())
        return NULL;
    LinkRecord* link = (LinkRecord*)HashGet(m_links, key, HASH_CLIENT_FLAGS);
    UnlockStream();
    return link;
}

void COleRichEditCtrl::OnLink(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (header->code != EN_LINK)
        return; // EN_DROPFILES: ignored
    ENLINK* click = (ENLINK*)header;
    if (click->msg == WM_LBUTTONUP) {
        *result = 1;
        return;
    }
    if (click->msg != WM_LBUTTONDOWN)
        return;
    CString text = GetTextRange(click->chrg.cpMin, click->chrg.cpMax);
    char key[32];
    snprintf(key, sizeof(key), "%d-%d", (int)click->chrg.cpMin, (int)click->chrg.cpMax);
    const LinkRecord* link = FindLink(key);
    if (link != NULL) {
        static const UINT messages[] = {WM_LINK_RECEIVE, WM_LINK_TYPE1, WM_LINK_TYPE2, WM_LINK_TYPE3};
        if (m_owner != NULL && link->type >= 0 && link->type <= 3)
            m_owner->PostMessage(messages[link->type], 0, (LPARAM)link);
        return;
    }
    *result = 1;
    if (m_owner == NULL)
        return;
    if (text == L"接收")
        m_owner->PostMessage(WM_LINK_RECEIVE, 0, 0);
    else
        OpenInBrowser(text, LOG_CODE_RICH_EDIT_LINK);
}
