// How a chat window comes up, and what that allows it: the one decision
// behind every chat window the client shows. Only a chat the user asked for
// takes the keyboard focus and the foreground; a window made hidden (the
// discussion groups at login, a window made for an incoming message), one
// shown for something the peer did, or one that takes a message shows
// itself without taking either, so the words typed elsewhere stay where they
// were typed. A plain function over the window's look: the chat window acts
// on the steps (CChat::BringUp), tests call it without windows.
#ifndef VANTRI_SHELL_CHAT_BRING_UP_H
#define VANTRI_SHELL_CHAT_BRING_UP_H

// Why a chat window comes up (the main window's OpenChat takes these as its
// show argument: FALSE is CHAT_UP_HIDDEN, TRUE is CHAT_UP_BY_USER).
enum ChatBringUp {
    CHAT_UP_HIDDEN = 0,     // made hidden: nothing shows
    CHAT_UP_BY_USER = 1,    // the user asked for it: a double-click, the tray, a menu, a link
    CHAT_UP_FOR_PEER = 2,   // the peer's doing: a shake, an invitation, a file offer, a failed delivery
    CHAT_UP_FOR_MESSAGE = 3 // a message (or notice) it has not shown the user arrived
};

// The window as it stands.
struct ChatWindowLook {
    bool visible;
    bool minimised;
    bool maximised;
};

// What the window does, in this order.
struct ChatBringUpSteps {
    bool unmaximise; // out of maximised first (the skin's maximise toggle)
    int show;        // the ShowWindow command (SW_*), 0 for none
    bool foreground; // SetForegroundWindow
    bool focusInput; // the input box takes the keyboard focus (SetFocus)
    bool flash;      // the caption flashes once (FlashWindow)
};

// The steps of a window that looks like look and comes up for how
// (ChatBringUp; an unknown value is taken as CHAT_UP_HIDDEN). By the user:
// out of maximised and minimised, shown, in the foreground, the input
// focused. For the peer: a hidden or minimised window is shown in its last
// size without being activated, and flashes. For a message: a hidden window
// is shown minimised without being activated, any other keeps its state,
// and it flashes. Only CHAT_UP_BY_USER ever sets foreground or focusInput.
ChatBringUpSteps ChatBringUpFor(int how, const ChatWindowLook& look);

#endif
