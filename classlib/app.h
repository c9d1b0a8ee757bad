/*
 * app.h - CWinApp and the thread's message loop.
 *
 * One application object per program; its constructor makes it the object
 * AfxGetApp returns. InitInstance is the program's start (the client runs its
 * dialogs modally from it); Run is the message loop for a program that
 * returns TRUE from InitInstance. m_pMainWnd names the window in the main
 * role: when that window is destroyed the role is cleared and WM_QUIT is
 * posted, which ends the loop that is running (modal loops pass it on).
 *
 * Every loop of the layer fetches messages with AfxPumpMessage: tool-tip
 * feeding, then PreTranslateMessage from the message's window up to its
 * top-level window (CDialog's runs IsDialogMessage), then the application's
 * PreTranslateMessage; only a message nobody took is translated and
 * dispatched. An empty queue deletes the temporary window objects.
 * UI thread only.
 */
#ifndef VANTRI_CLASSLIB_APP_H
#define VANTRI_CLASSLIB_APP_H

#include <windows.h>

#include "classlib/object.h"
#include "classlib/text.h"

class CWnd;

class CWinApp : public CObject {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR appName = NULL);
    ~CWinApp() override;

    CWnd* m_pMainWnd = NULL;       // the window in the main role, or NULL
    HINSTANCE m_hInstance = NULL;
    LPWSTR m_lpCmdLine = NULL;     // command line after the program name
    int m_nCmdShow = SW_SHOWNORMAL;
    CString m_pszAppName;
    CString m_pszRegistryKey;

    // The program's start; FALSE ends the program without running the loop.
    virtual BOOL InitInstance() { return TRUE; }
    // The program's exit code after the loop.
    virtual int ExitInstance() { return 0; }
    // The message loop; ends at WM_QUIT with ExitInstance's code.
    virtual int Run();
    // Last filter before dispatch; the default walks the window tree (see above).
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Idle work when the queue is empty; TRUE asks for more idle calls.
    virtual BOOL OnIdle(LONG count);
    // Records the registry key under which settings would be kept.
    void SetRegistryKey(LPCWSTR key) { m_pszRegistryKey = key; }
    // The help command: nothing to show in this program.
    void OnHelp() {}
};

// The application object, or NULL before one is constructed.
CWinApp* AfxGetApp();
// The application's main window, or NULL.
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
// Fetches and handles one message; FALSE when it was WM_QUIT.
BOOL AfxPumpMessage();
// The filters described above; TRUE when msg was taken.
BOOL AfxPreTranslateMessage(MSG* msg);
// Calls PreTranslateMessage of msg's window and its parents up to the
// top-level window (or stop); TRUE when one took the message.
BOOL AfxWalkPreTranslateTree(HWND stop, MSG* msg);
// Idle work of a loop: the application's OnIdle, else the temporary objects go.
void AfxOnThreadIdle();
// Message box owned by the main window, captioned with the application's name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK);
// The program's entry: InitInstance, then Run or ExitInstance.
int AfxWinMain(HINSTANCE instance, LPWSTR cmdLine, int cmdShow);

#endif
