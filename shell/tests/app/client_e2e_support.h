// Helpers of the end-to-end tests of the real VantriClient.exe: a private
// client folder (the program, Blinkface.dll, the launcher and the skin copied
// beside each other, conf\VantriClient.xml pointing at the scripted server),
// the processes of one test in one job object, their windows found by title,
// the logon driven with window messages as another program would, and the
// client's log read back. Every wait has an upper bound and watches state.
#ifndef VANTRI_SHELL_TESTS_APP_CLIENT_E2E_SUPPORT_H
#define VANTRI_SHELL_TESTS_APP_CLIENT_E2E_SUPPORT_H

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/wait.h"

// Upper bound of every wait on the client (reaching it fails the test).
const DWORD CLIENT_E2E_WAIT_MS = TEST_WAIT_MS;

// A fresh folder "<test folder>\client_e2e\<name>\" with the programs and the
// skin; left in place after the test for a look at its logs.
class ClientFolder {
public:
    // The programs come from the folder programs (ending with a backslash),
    // or from this build's when it is empty.
    explicit ClientFolder(const std::string& name, const std::string& programs = std::string());
    bool Ready() const { return ready_; }
    const std::string& Path() const { return path_; } // ends with a backslash
    // Writes conf\VantriClient.xml: server 127.0.0.1 at port, the other
    // settings at their defaults. false when it cannot be written.
    bool WriteConfig(int port);
    // The configuration file's text ("" when missing).
    std::string ConfigText() const;
    // Every log file below logs\, joined.
    std::string Logs() const;
    // The last lines of Logs() but the contact trees' lock traces, each
    // ending with a line break.
    std::string LogTail(int lines) const;
    // Waits until the logs hold text; false at the bound.
    bool WaitLog(const std::string& text, DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;
    // Occurrences of text in the logs.
    int CountLog(const std::string& text) const;
    // Waits until the logs hold text at least count times; false at the bound.
    bool WaitLogCount(const std::string& text, int count, DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;

private:
    std::string path_;
    bool ready_ = false;
};

// The text of the first element name in a configuration text such as
// ConfigText gives ("" when there is none).
std::string ElementValue(const std::string& text, const std::string& name);

// The processes of one test: clients and launchers started in one job, all
// ended by the destructor.
class ClientJob {
public:
    ClientJob();
    ~ClientJob();
    // Starts "<folder>VantriClient.exe" with arguments (nothing appended when
    // empty). false when it could not start.
    bool StartClient(const ClientFolder& folder, const std::string& arguments);
    // Runs "<folder>VTRActive.exe" with arguments and waits for it to end;
    // false when it did not end within the bound. *exitCode its code.
    bool RunLauncher(const ClientFolder& folder, const std::string& arguments, DWORD* exitCode);
    // Processes the job ever held / holds now.
    DWORD TotalProcesses() const;
    DWORD ActiveProcesses() const;
    // Visible top-level windows of the job's processes titled title.
    int CountWindows(const wchar_t* title) const;
    // Waits for a visible top-level window of the job titled title; NULL at
    // the bound.
    HWND WaitWindow(const wchar_t* title, DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;
    // Waits for a top-level window of the job titled title, shown or not
    // (a chat window made hidden); NULL at the bound.
    HWND WaitWindowEvenHidden(const wchar_t* title, DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;
    // Waits until no visible window of the job is titled title.
    bool WaitNoWindow(const wchar_t* title, DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;
    // Waits for a message box of the job (dialog class) whose text contains
    // text; NULL at the bound.
    HWND WaitMessageBox(const wchar_t* text, DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;
    // Waits for a visible top-level window of the job with a direct child of
    // id (for windows without a title); NULL at the bound.
    HWND WaitWindowWithChild(int id, DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;
    // Waits for a visible top-level window of the job whose window rectangle
    // is width x height (a window without title or children: the face
    // picker); NULL at the bound.
    HWND WaitWindowSized(int width, int height, DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;
    // Waits until the job holds no running process; false at the bound.
    bool WaitNoProcesses(DWORD milliseconds = CLIENT_E2E_WAIT_MS) const;

private:
    HANDLE job_ = NULL;
};

// Types the account and the password into the logon dialog and presses
// Enter there (WM_SETTEXT to controls 1015 and 1016, then a key-down and a
// key-up of Enter posted to the password edit, as typing would leave them).
// false when the controls are missing.
bool TypeLogon(HWND logon, const wchar_t* account, const wchar_t* password);

// The GBK bytes of text (the client's log is written in GBK).
std::string Gbk(const wchar_t* text);

// The UTF-8 bytes of text (the message log's text columns are UTF-8).
std::string Utf8(const wchar_t* text);

// Closes a message box with its OK button; true once the box is gone.
bool CloseMessageBox(HWND box);

// The whole file ("" when it cannot be read), also while the client
// writes it.
std::string FileBytes(const std::string& path);

// The window's text (WM_GETTEXT, which reaches windows of other processes).
std::wstring TextOf(HWND window);

// The first window below window (at any depth) with the id and, when
// className is given, of that class; NULL when there is none.
HWND FindDescendant(HWND window, int id, const wchar_t* className = NULL);

// Waits until window's text is text; false at the bound.
bool WaitWindowText(HWND window, const wchar_t* text, DWORD milliseconds = CLIENT_E2E_WAIT_MS);

// Waits for a visible top-level window whose title ends with suffix (a
// chat window's caption ends with "(jid)"); NULL at the bound.
HWND WaitTopWindowEndingWith(const wchar_t* suffix, DWORD milliseconds = CLIENT_E2E_WAIT_MS);

// Waits until a descendant of window with id (a control, or the control
// inside the skinned scroll frame that carries its id) has a text containing
// text, asked with WM_GETTEXT so that a window of another process answers;
// false at the bound.
bool WaitChildTextContains(HWND window, int id, const wchar_t* text, DWORD milliseconds = CLIENT_E2E_WAIT_MS);

// The logon dialog shows its input view: the window at its input size with
// the edits and check boxes shown (the buttons are skin elements that show
// and hide with them). WaitInputView waits for it; false at the bound.
bool InputViewShown(HWND logon);
bool WaitInputView(HWND logon);

// The texts of tree's items in display order, each indented by two spaces a
// level: read in the client's own process (TVM_GETITEMW on a block of its
// memory), so items that ask their parent for the text are read too; the
// children are reached as TreeNext reaches them (departments not opened yet
// are opened and closed). Empty when the tree's process cannot be reached.
std::vector<std::wstring> TreeItemTexts(HWND tree);

// Reads single item texts of a tree in another process, as TreeItemTexts
// does, through one block of that process's memory kept for the reader's
// life. Text is "" when the item or the process cannot be read.
class RemoteTreeReader {
public:
    explicit RemoteTreeReader(HWND tree);
    ~RemoteTreeReader();
    RemoteTreeReader(const RemoteTreeReader&) = delete;
    RemoteTreeReader& operator=(const RemoteTreeReader&) = delete;
    bool Ready() const { return block_ != NULL; }
    std::wstring Text(HTREEITEM item) const;

private:
    HWND tree_;
    HANDLE process_ = NULL;
    char* block_ = NULL; // a TVITEMW followed by the text buffer
};

// The child of window with id is visible.
bool ControlVisible(HWND window, int id);

// The screen's pixels over window's rectangle, row by row (empty when the
// window has no area or the screen cannot be read).
std::vector<DWORD> ScreenPixelsOf(HWND window);

// The screen's pixels over part of window's client area (client
// coordinates), row by row (empty when the part has no area).
std::vector<DWORD> ScreenPixelsOf(HWND window, const RECT& part);

// The pixels of part of window's client area as the window paints it now:
// its top-level window is raised, window painted again (and asked for a
// reply once the paint is done), and the screen read until two readings
// agree (the screen takes the paint a little later). Empty when the part has
// no area or the screen does not settle within the bound.
std::vector<DWORD> PaintedPixelsOf(HWND window, const RECT& part);

// Waits until window's screen pixels equal reference (same) or differ from
// it (!same); false at the bound.
bool WaitScreenPixels(HWND window, bool same, const std::vector<DWORD>& reference);

// When the environment names a folder in VANTRI_SHOT_DIR, raises window and
// saves its screen area there as "<name>.bmp" once it has painted (for a
// person to look at; nothing is checked). Does nothing otherwise.
void SaveWindowShot(HWND window, const char* name);

// A skin element's click (its id as a message with (1, 1)) or a menu
// command (WM_COMMAND), posted as the client's own parts post them.
void Click(HWND window, int element);
void Command(HWND window, int command);

// A left click at (x, y) of window's client area, posted as mouse messages.
void MouseClick(HWND window, int x, int y);

// Real input, as a user's mouse and keyboard give it (SendInput): the
// system routes it to the window under the pointer or with the keyboard.
// Programs that use it run alone (RUN_SERIAL). A window has the keyboard
// once it was clicked.
void RealMouseMove(int x, int y);
void RealClick(int x, int y, bool right = false, bool twice = false);
// Enter, Escape, ... pressed and released.
void RealKey(WORD key);
// Presses the keys of text (lower-case letters, digits and spaces) as a
// keyboard does.
void RealType(const char* text);
// Types text (any characters) as keyboard input: queued behind the mouse
// input before it, unlike posted characters, which the window takes first.
void RealTypeText(const std::wstring& text);
// The window with the keyboard focus on window's thread (GetGUIThreadInfo:
// the thread's own view, read from another process); NULL when none.
HWND FocusOfThreadOf(HWND window);

// The screen point of the first icon in Wine's stand-alone notification
// area ("Wine System Tray"); false when it does not show.
bool TrayIconCentre(POINT* centre);

// The visible pop-up menu (class "#32768") of any program, or NULL;
// WaitPopupMenu waits for one (NULL at the bound).
HWND VisiblePopupMenu();
HWND WaitPopupMenu(DWORD milliseconds = CLIENT_E2E_WAIT_MS);

// The slide-in notifiers on the screen (visible windows of their size,
// 237 x 160, of any program), and one that is not in before (NULL when
// there is none).
std::set<HWND> NotifierWindows();
HWND NewNotifierWindow(const std::set<HWND>& before);
// Waits until a self-hiding notifier has slid fully in (its bottom edge at
// the work area's bottom), saves a picture of it as shotName (SaveWindowShot),
// then waits until it has gone; false when either wait reached its bound.
bool WaitNotifierInThenOut(HWND notice, const char* shotName);

// The centre of child in window's client coordinates (where RealClick
// clicks into a child).
POINT ChildCentre(HWND window, HWND child);

// "class "title" pid N" of window (its title in UTF-8), or "none": which
// window a failure message speaks of.
std::string WindowSketch(HWND window);

// Makes window the active one of the screen, as its user's screen has it,
// and waits until done holds as well (e.g. its input has the keyboard). The
// activation is given again while another program's own, still on its way,
// takes it back. false at the bound (what it found is printed).
bool Activate(HWND window, const std::function<bool()>& done);

// A real left click at (x, y) of window's client area, as a hand on the
// mouse makes it: window is activated and raised above the others, the
// pointer moved there and the button pressed and released through the input
// queue (SendInput), so the window hit-tests and tracks the pointer as it
// does for a user; window stays above the others until done holds (what the
// click does: the window takes its input later). Only for programs that run
// alone (the pointer is the screen's). false when the point stays covered by
// another window or done does not hold at the bound.
bool RealClick(HWND window, int x, int y, const std::function<bool()>& done);

// TVM_GETNEXTITEM of code from item (NULL for the root). A closed item
// without child items asked for its child is opened and closed again first:
// the contact tree puts a department's users into the tree view when the
// department is first opened.
HTREEITEM TreeNext(HWND tree, UINT code, HTREEITEM item = NULL);

// Whether item of tree is expanded.
bool Expanded(HWND tree, HTREEITEM item);

// Clicks item of the main window's contact tree as a user would: first each
// collapsed parent (a click opens it), then the item, which becomes the one
// the contact commands act on; twice adds the double click that opens its
// chat. The tree lays its rows out itself: 25 pixels for a group, 35 for a
// person. false when a row is not shown.
bool ClickContact(HWND tree, HTREEITEM item, bool twice = false);

// A file dialog (open or save) of the process of owner, shown; NULL at the
// bound.
HWND WaitFileDialog(HWND owner);
// The text of a file dialog's name box ("" when it has none).
std::wstring FileDialogName(HWND dialog);
// Names path in a file dialog's name box and presses its OK button (posted,
// as a click would); false when the dialog has no name box.
// The narrow form takes an ASCII path.
bool ChooseInFileDialog(HWND dialog, const std::string& path);
bool ChooseInFileDialog(HWND dialog, const std::wstring& path);

// The inside of the picture on item's row (a person's) in the main window's
// contact tree, in client coordinates, laid out as ClickContact lays the
// rows out (every parent of item expanded): 27 pixels square, 16 pixels in
// for each level from the left, centred in the 35-pixel row; its four corner
// pixels, which the tree paints over, are left out. false when the row is
// not shown.
bool ContactPictureRect(HWND tree, HTREEITEM item, RECT* picture);

// The first item of tree (depth first) whose text is text, read in the
// tree's own process as TreeItemTexts reads them; NULL when there is none.
HTREEITEM FindTreeItem(HWND tree, const wchar_t* text);

// window itself when it is a tree view, else its first descendant tree view
// (a tree inside a skinned scroll frame); NULL when there is none.
HWND TreeViewIn(HWND window);

// Rows of a query on a SQLite file (opened read-only, waiting up to 10 s
// for a writer), each row's columns joined by "|"; empty when the file
// cannot be read.
std::vector<std::string> QueryRows(const std::string& path, const char* sql);

#endif
