/*
 * thread_state.h - what the layer keeps per UI thread: the current-message
 * record, the object waiting for the window it is creating, the temporary
 * window objects, and the tool-tip state. Internal to classlib.
 */
#ifndef VANTRI_CLASSLIB_THREAD_STATE_H
#define VANTRI_CLASSLIB_THREAD_STATE_H

#include <windows.h>
#include <commctrl.h>
#include <map>

class CWnd;

struct ClassLibThreadState {
    MSG current = {};                  // the message being handled (7 words used)
    CWnd* creating = NULL;             // object whose window CreateEx is making
    HHOOK creationHook = NULL;         // CBT hook while creating
    std::map<HWND, CWnd*> temporaries; // FromHandle objects of windows without one
    HWND toolTip = NULL;               // the thread's tip control
    HWND toolOwner = NULL;             // window whose tool is in the tip control
    INT_PTR toolId = -1;               // the tool the last hit test found
    TOOLINFOW toolInfo = {};           // and its record

    ~ClassLibThreadState();
};

// The calling thread's state (made on first use).
ClassLibThreadState* ClassLibThread();

// Tool tips: feeds one mouse message of the queue to the tip machinery.
void ClassLibFilterToolTipMessage(MSG* msg);

// Runs make(context) with wnd waiting for the next window the thread creates
// (it becomes wnd's before its first message); returns make's window.
HWND ClassLibCreateAttached(CWnd* wnd, HWND (*make)(void*), void* context);

#endif
