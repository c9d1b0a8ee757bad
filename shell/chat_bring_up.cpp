// What a chat window does as it comes up (chat_bring_up.h).
#include "shell/chat_bring_up.h"

#include <windows.h>

ChatBringUpSteps ChatBringUpFor(int how, const ChatWindowLook& look)
{
    ChatBringUpSteps steps = {};
    switch (how) {
    case CHAT_UP_BY_USER:
        // A minimised window is restored; any other window is simply shown.
        steps.unmaximise = look.maximised;
        steps.show = look.minimised ? SW_RESTORE : SW_SHOW;
        steps.foreground = true;
        steps.focusInput = true;
        break;
    case CHAT_UP_FOR_PEER:
        if (!look.visible || look.minimised)
            steps.show = SW_SHOWNOACTIVATE;
        steps.flash = true;
        break;
    case CHAT_UP_FOR_MESSAGE:
        // A minimised window stays minimised; only a hidden one is shown.
        if (!look.visible)
            steps.show = SW_SHOWMINNOACTIVE;
        steps.flash = true;
        break;
    // Hidden and unknown values return all-zero steps: nothing shows and nothing flashes.
    default:
        break;
    }
    return steps;
}
