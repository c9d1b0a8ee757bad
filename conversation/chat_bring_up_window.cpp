// CChat::BringUp: the chat window acts on the steps ChatBringUpFor gives
// for the way it comes up (shell/chat_bring_up.h). UI thread.
#include "conversation/chat_dlg.h"

#include "shell/chat_bring_up.h"

void CChat::BringUp(int how)
{
    ChatWindowLook look = {IsWindowVisible() != FALSE, IsIconic() != FALSE, IsZoomed() != FALSE};
    ChatBringUpSteps steps = ChatBringUpFor(how, look);
    if (steps.unmaximise)
        skin.OnMaximizeButton();
    if (steps.show != 0)
        ShowWindow(steps.show);
    if (steps.foreground)
        ::SetForegroundWindow(m_hWnd);
    if (steps.focusInput)
        input.SetFocus();
    if (steps.flash)
        ::FlashWindow(m_hWnd, TRUE);
}
