// Ids of the chat-history viewer (conversation/message_manager.*).
#ifndef VANTRI_RES_HISTORY_IDS_H
#define VANTRI_RES_HISTORY_IDS_H

#define IDD_MESSAGE_MANAGER 146     // the chat-history viewer "沟通记录"
#define IDC_HISTORY_TREE 1001       // the contact tree
#define IDC_HISTORY_SEARCH 1004     // the search edit
#define IDC_HISTORY_PAGE 1018       // the page number edit
#define IDC_HISTORY_SPLITTER 10031  // the bar between the tree and the conversation
#define IDC_HISTORY_VIEW 14500      // the conversation view (made in code)

#endif
