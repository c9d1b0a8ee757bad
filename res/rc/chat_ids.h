// Ids of the chat window (conversation/chat_dlg.*): its dialog and the
// controls of its template; the windowless elements' ids are in chat_dlg.h.
#ifndef VANTRI_RES_CHAT_IDS_H
#define VANTRI_RES_CHAT_IDS_H

#define IDD_CHAT 172
#define IDC_CHAT_SPLITTER 10030   // placeholder of the splitter between view and input
#define IDC_CHAT_SIDE_TABS 1022   // side tab strip
#define IDC_CHAT_PAGE_EDIT 1002   // history page number
#define IDC_CHAT_AVATAR 9992      // the contact's picture on the card
#define IDC_CHAT_MEMBERS 9996     // discussion-group member tree

#endif
