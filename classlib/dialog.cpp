/*
 * dialog.cpp - CDialog creation, the modal run and CDialogTemplate.
 */
#include "classlib/dialog.h"

#include "classlib/app.h"
#include "classlib/text_font.h"
#include "classlib/thread_state.h"

// The message map sends the IDOK and IDCANCEL commands to the virtual OnOK and OnCancel, which end
// the dialog by default.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

// The dialog procedure of every dialog of the layer: the window's messages
// reach the object through its subclassed window procedure; only
// WM_INITDIALOG is answered here, so that the system sets the focus by
// OnInitDialog's answer.
INT_PTR CALLBACK ClassLibDialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    if (message != WM_INITDIALOG)
        return FALSE;
    // A window with no CDialog attached returns TRUE, so the system gives focus to the first
    // control.
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (wnd == NULL || !wnd->IsKindOf(RUNTIME_CLASS(CDialog)))
        return TRUE;
    return ((CDialog*)wnd)->OnInitDialog();
}


// Bundles the template and owner so that MakeDialog, called back with a void pointer, can build
// the window.
struct DialogCreation {
    LPCDLGTEMPLATE dialogTemplate;
    HWND owner;
};

static HWND MakeDialog(void* context)
{
    DialogCreation* c = (DialogCreation*)context;
    // The dialog is built from the resource handle with ClassLibDialogProc as its procedure and no
    // init parameter.
    return ::CreateDialogIndirectParamW(AfxGetResourceHandle(), c->dialogTemplate, c->owner, ClassLibDialogProc, 0);
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATE dialogTemplate, HWND owner)
{
    // Refuses a NULL template and an object that already has a window.
    if (dialogTemplate == NULL || m_hWnd != NULL)
        return FALSE;
    DialogCreation creation = {dialogTemplate, owner};
    HWND hWnd = ClassLibCreateAttached(this, MakeDialog, &creation);
    if (hWnd == NULL) {
        // On failure, any handle attached during creation is detached so that the object is left
        // without a window.
        if (m_hWnd != NULL)
            Detach();
        return FALSE;
    }
    return m_hWnd == hWnd;
}

LPCDLGTEMPLATE CDialog::FindTemplate() const
{
    // A memory template from CreateIndirect or InitModalIndirect takes priority over
    // m_nIDTemplate. A resource not found or not loadable yields NULL.
    if (m_lpDialogTemplate != NULL)
        return m_lpDialogTemplate;
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(m_nIDTemplate), (LPCWSTR)RT_DIALOG);
    HGLOBAL loaded = found != NULL ? ::LoadResource(instance, found) : NULL;
    return loaded != NULL ? (LPCDLGTEMPLATE)::LockResource(loaded) : NULL;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    m_bModal = FALSE;
    // A modeless dialog is owned by the parent's handle as given, without the top-level walk that
    // DoModal does.
    return CreateFromTemplate(FindTemplate(), parent != NULL ? parent->m_hWnd : NULL);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent)
{
    m_lpDialogTemplate = dialogTemplate;
    m_pParentWnd = parent;
    m_bModal = FALSE;
    return CreateFromTemplate(dialogTemplate, parent != NULL ? parent->m_hWnd : NULL);
}

// Creates nothing; it only records the template, which FindTemplate then returns. FALSE for a NULL
// template.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent)
{
    m_lpDialogTemplate = dialogTemplate;
    m_pParentWnd = parent;
    return dialogTemplate != NULL;
}

// The owner of a modal dialog: the parent's top-level window, else the main window.
static HWND ModalOwner(CWnd* parent)
{
    HWND owner = parent != NULL ? parent->m_hWnd : NULL;
    if (owner == NULL) {
        CWnd* main = AfxGetMainWnd();
        owner = main != NULL ? main->m_hWnd : NULL;
    }
    // Walks up from a child window to its top-level ancestor, since a child cannot be disabled to
    // block input to its whole window.
    while (owner != NULL && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD) != 0)
        owner = ::GetParent(owner);
    return owner;
}

INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE dialogTemplate = FindTemplate();
    if (dialogTemplate == NULL)
        return -1;
    HWND owner = ModalOwner(m_pParentWnd);
    BOOL enableOwner = FALSE;
    // enableOwner remembers whether this call disabled the owner, so an owner that was already
    // disabled stays disabled afterwards.
    if (owner != NULL && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        enableOwner = TRUE;
    }
    m_bModal = TRUE;
    m_nModalResult = -1;
    m_bContinueModal = TRUE; // EndDialog in OnInitDialog ends the run before the loop
    INT_PTR result = -1;
    if (CreateFromTemplate(dialogTemplate, owner)) {
        // If m_bContinueModal is already false, the run ended during creation and the loop is
        // skipped.
        if (m_bContinueModal)
            RunModalLoop(MLF_SHOWONIDLE);
        result = m_nModalResult;
        // The dialog is hidden and the owner is re-enabled and activated before the window is
        // destroyed. Activation therefore returns to the owner rather than to some other window.
        if (m_hWnd != NULL)
            ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (enableOwner)
        ::EnableWindow(owner, TRUE);
    if (owner != NULL && m_hWnd != NULL && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    if (m_hWnd != NULL)
        DestroyWindow();
    m_bModal = FALSE;
    m_bContinueModal = FALSE;
    return result;
}

void CDialog::EndDialog(int result)
{
    // A modal dialog stops the layer's loop and stores the code that DoModal returns. A modeless
    // one is passed to the system's EndDialog.
    if (m_bModal) {
        EndModalLoop(result);
        m_nModalResult = result;
    } else if (m_hWnd != NULL) {
        ::EndDialog(m_hWnd, result);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Only keyboard and mouse messages go to IsDialogMessage, which handles Tab, the arrow keys,
    // Enter and Escape. All other messages are dispatched normally.
    BOOL input = (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ||
                 (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST);
    if (!input || m_hWnd == NULL)
        return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

// --- CDialogTemplate ---------------------------------------------------------

CDialogTemplate::CDialogTemplate(LPCWSTR title, DWORD style, int x, int y, int cx, int cy, LPCWSTR font,
                                 WORD pointSize)
{
    // DS_SETFONT tells the system that a point size and face name follow the title.
    if (font != NULL)
        style |= DS_SETFONT;
    DLGTEMPLATE header = {};
    header.style = style;
    header.x = (short)x;
    header.y = (short)y;
    header.cx = (short)cx;
    header.cy = (short)cy;
    // DLGTEMPLATE is 18 bytes, so the header takes 9 WORDs of the vector.
    m_words.resize(sizeof(header) / sizeof(WORD));
    memcpy(&m_words[0], &header, sizeof(header));
    m_words.push_back(0); // no menu
    m_words.push_back(0); // the dialog class
    AddText(title);
    if (font != NULL) {
        m_words.push_back(pointSize);
        AddText(ChineseTextFace(font));
    }
}

void CDialogTemplate::AddText(LPCWSTR text)
{
    // Stores each character as one WORD plus a terminating 0; NULL gives a lone 0.
    for (const wchar_t* c = text != NULL ? text : L""; *c != 0; c++)
        m_words.push_back((WORD)*c);
    m_words.push_back(0);
}

// Each DLGITEMTEMPLATE must begin on a DWORD boundary, so an odd WORD count gets one padding word.
// With 11 words of header, menu and class plus the title "OK" (3 words), the count is 14 and no
// padding is needed.
void CDialogTemplate::Align()
{
    if (m_words.size() % 2 != 0)
        m_words.push_back(0);
}

void CDialogTemplate::AddControl(LPCWSTR className, LPCWSTR text, WORD id, DWORD style, int x, int y, int cx, int cy,
                                 DWORD exStyle)
{
    Align();
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD;
    item.dwExtendedStyle = exStyle;
    item.x = (short)x;
    item.y = (short)y;
    item.cx = (short)cx;
    item.cy = (short)cy;
    item.id = id;
    size_t at = m_words.size();
    // DLGITEMTEMPLATE is also 18 bytes, 9 WORDs, copied after the padding.
    m_words.resize(at + sizeof(item) / sizeof(WORD));
    memcpy(&m_words[at], &item, sizeof(item));
    AddText(className);
    AddText(text);
    m_words.push_back(0); // no creation data
    // The header is read again through m_words[0] because push_back may have moved the vector.
    // cdit counts the controls.
    DLGTEMPLATE* header = (DLGTEMPLATE*)&m_words[0];
    header->cdit++;
}
