/*
 * skin_edit.h - the edit elements of skinned dialogs.
 *
 * CSkinEdit draws a white input frame and may host its own CMyEdit, a rich
 * edit that cuts its text at 30 characters once the caret reaches that
 * point (the main window's search box). CSkinEditbtn is the status element
 * (id 29001): it shows a status message and turns into an editor in place
 * when the skin puts it into editing; editable, it commits a changed text
 * to the user's settings and the server (own status message) when the
 * editing ends (Enter, a click elsewhere) and drops it on Esc; read-only it
 * shows the peer's status message.
 * UI thread only; CMyEdit's mutex only serialises its own stream buffer.
 */
#ifndef VANTRI_UIKIT_SKIN_EDIT_H
#define VANTRI_UIKIT_SKIN_EDIT_H

#include "classlib/classlib.h"
#include "classlib/rich_edit.h"
#include "uikit/my_edit.h"
#include "uikit/skin_control_base.h"
#include "uikit/status_text_editor.h"

// Shown by an editable status element with an empty text.
#define SKIN_EDITBTN_PROMPT L"<请输入您的状态信息>"
// Frame colour of the status element while editing (red 195, green 207, blue 226).
#define SKIN_EDITBTN_FRAME ((COLORREF)0xE2CFC3)

class CSkinEdit : public CControlBase {
public:
    CSkinEdit(HWND dialog, int id, const RECT& client, const RECT& given, int spaceRight, BOOL showEdit);
    void Draw(HDC dc, int mouseX, int mouseY, int updateLeft, int updateTop, int updateRight, int updateBottom,
              BOOL pressed) override;

    CMyEdit m_edit;       // created at the first draw, child id = element id
    BYTE m_showEdit;      // show the hosted edit
    BYTE m_notCreated = 1;
    HWND m_dialog;
    int m_spaceRight;     // kept free on the right
    COLORREF m_frameColour;
};

// The hook the status element hands a changed own status text to (UTF-16),
// set by the shell at start-up: it stores the text in the user's settings,
// sends it to the server in a presence and shows it in the main window's own
// contact entry, in that order. No hook: the text is only shown in the element.
typedef void (*OwnStatusTextHook)(const wchar_t* text);
void SetOwnStatusTextHook(OwnStatusTextHook hook);

class CSkinEditbtn : public CControlBase {
public:
    // Creates the editor hidden as a child of the dialog (id 29001) with the
    // element font; read-only: made read-only on a white background.
    CSkinEditbtn(HWND dialog, const RECT& client, const RECT& given, BOOL readOnly);
    void Draw(HDC dc, int mouseX, int mouseY, int updateLeft, int updateTop, int updateRight, int updateBottom,
              BOOL pressed) override;
    // Editing starts (the skin released the button over the element): an
    // editable element shows its editor in place with the keyboard and its
    // text selected, so typing goes in at once.
    void BeginEdit() override;
    // Hides the editor and commits a changed text (editable only): stored as
    // the last text; with the account's user settings, saved as the status
    // text in UTF-8 and sent in a presence by the account's status; then the
    // own-status hook is told. Also when the editor loses the keyboard.
    void EndEdit() override;
    // The editor shown for a press that never got its release goes again,
    // unless editing.
    void CancelPress() override;
    // Esc in the editor: hides it with the last committed text back in it;
    // nothing is saved or sent.
    void CancelEdit();
    // A text committed elsewhere (the saved settings, another resource of the
    // account): becomes the last committed text and is shown; while the user
    // is editing, what they typed and its selection stay, and the new text
    // shows when the editing ends without a commit.
    void ShowCommittedText(LPCWSTR text);

    CString m_reserved;
    BYTE m_toggled = 0;
    CPoint m_captionOffset;
    BYTE m_readOnly;
    BYTE m_editing = 0;
    CString m_lastText;
    CStatusTextEditor m_editor;
    HWND m_dialog;
};

#endif
