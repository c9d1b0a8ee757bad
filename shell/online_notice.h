// The online notice ("上线通知") of a contact: whether a presence brings it and
// the text it shows. Plain functions the main window's presence handler
// calls (main_inbound.cpp); any thread.
#ifndef VANTRI_SHELL_ONLINE_NOTICE_H
#define VANTRI_SHELL_ONLINE_NOTICE_H

// Whether a contact's presence brings the online notice: the contact is
// online now (stateNow 2) and was shown offline before it (stateBefore 1
// offline or 3 invisible, the states the tree grays), a presence of it had
// been seen since the login (so the first presences after the login stay
// quiet), the presence is not the server's login announcement (loginFlag)
// and the setting SYS_POPUP_ONLINE_NOTIFY is on. A contact already online
// that only changes its status text, or comes back from busy or away,
// brings no notice.
bool OnlineNoticeDue(int stateBefore, bool seenBefore, int stateNow, bool loginFlag, bool settingOn);

// The notice's text for a bare jid: the jid followed by " 上线了", GBK. A new
// heap text the caller frees; NULL with ERR_MEMORY recorded, or for a NULL jid.
char* OnlineNoticeText(const char* bareJid);

#endif
