/*
 * CBlinkfaceCtrl and its host rich edit: inserting smileys, subclassing the
 * host once per window, and the hint of the smiley under the mouse in a tooltip
 * shared by all controls (see blinkface_ctrl.h). UI thread only.
 */
#include <windows.h>
#include <commctrl.h>

#include "smiley/blinkface_ctrl.h"
#include "smiley/blinkface_state.h"
#include "smiley/richedit_access.h"

// Inserts picture-file smileys into a rich edit and tracks the mouse over them. InsertAniSmiley
// creates a control, loads the file into it and inserts it as an OLE object at the host's
// selection, using the shared g_blinkface state to refuse a nested insert into the same host.
// SetHostWindow records the host and replaces its window procedure once per window, keeping the
// previous one in g_blinkface.hosts. HostWndProc then hit-tests each mouse move to ask the smiley
// under the cursor to show its hint, or hides the current tooltip, and on WM_DESTROY puts the old
// procedure back. One tooltip window and its owning control are shared by all controls, so
// ShowTooltip and HideTooltip pass ownership between them.
static LRESULT CALLBACK HostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// True when name ends in one of the picture extensions the control loads.
static bool HasPictureExtension(const wchar_t* name)
{
    static const wchar_t* const extensions[] = {L".gif", L".jpg", L".png", L".bmp"};
    // A NULL name counts as length 0, and anything shorter than four characters cannot hold an
    // extension, so both are rejected before the suffix is read.
    size_t length = name ? wcslen(name) : 0;
    if (length < 4)
        return false;
    for (size_t i = 0; i < sizeof(extensions) / sizeof(extensions[0]); i++) {
        // Only the last four characters are compared, ignoring case: "face.GIF" passes, but
        // "face.jpeg" fails because its suffix is "jpeg".
        if (_wcsicmp(name + length - 4, extensions[i]) == 0)
            return true;
    }
    return false;
}

// Always returns S_OK, whether or not an object was inserted, so callers cannot tell success from
// the result.
HRESULT CBlinkfaceCtrl::InsertAniSmiley(LONG hwndHostWindow, BSTR bstrFileName, OLE_COLOR clr, int cy)
{
    HWND host = (HWND)LongToHandle(hwndHostWindow);
    // A nested call while inserting into the same window (the rich edit's
    // change notification) inserts nothing.
    if (g_blinkface.inserting && g_blinkface.insertingHost == host)
        return S_OK;
    // The outer values are saved and restored at done, so an insert into a second host during an
    // outer insert hands the guard back to the outer host afterwards.
    bool wasInserting = g_blinkface.inserting;
    HWND previousHost = g_blinkface.insertingHost;
    g_blinkface.inserting = true;
    g_blinkface.insertingHost = host;

    ILockBytes* bytes = NULL;
    IStorage* storage = NULL;
    IRichEditOle* ole = NULL;
    IOleClientSite* site = NULL;
    CBlinkfaceCtrl* smiley = NULL;
    IOleObject* object = NULL;
    HRESULT comInit = E_FAIL;

    if (!HasPictureExtension(bstrFileName))
        goto done;
    // The object's storage is an in-memory docfile on an HGLOBAL, handed to the rich edit through
    // REOBJECT.pstg.
    if (FAILED(CreateILockBytesOnHGlobal(NULL, TRUE, &bytes)) ||
        FAILED(StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, &storage)))
        goto done;
    ole = RichEditGetOle(host);
    if (!ole)
        goto done;
    ole->GetClientSite(&site);
    // CoUninitialize at done runs only when this call succeeded, S_FALSE included, so the
    // apartment's init count stays balanced even if COM was already initialized.
    comInit = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);

    smiley = BlinkfaceCtrlCreate();
    if (!smiley)
        goto done;
    smiley->LoadFromFileSized(bstrFileName, cy);  // an unloadable file gives an empty object
    smiley->PutBackColor(clr);
    if (FAILED(smiley->QueryInterface(IID_IOleObject, (void**)&object)))
        goto done;
    OleSetContainedObject(object, TRUE);
    {
        REOBJECT reo;
        ZeroMemory(&reo, sizeof(reo));
        reo.cbStruct = sizeof(reo);
        // REO_CP_SELECTION places the object at the current selection; dwUser below carries the
        // control's cookie with the object.
        reo.cp = REO_CP_SELECTION;
        object->GetUserClassID(&reo.clsid);
        reo.poleobj = object;
        reo.pstg = storage;
        reo.polesite = site;
        reo.sizel.cx = 0;
        reo.sizel.cy = 0;
        reo.dvaspect = DVASPECT_CONTENT;
        reo.dwFlags = REO_BELOWBASELINE;
        reo.dwUser = smiley->GetObjectCookie();
        // The client site and the host window are set on the control before InsertObject hands it
        // to the rich edit.
        object->SetClientSite(site);
        smiley->SetHostWindow(hwndHostWindow, 0);
        ole->InsertObject(&reo);
    }
    RedrawWindow(host, NULL, NULL, RDW_INVALIDATE);

// Every pointer starts NULL, so a goto from any step releases only what was acquired; the
// control's creation reference is dropped with InternalRelease.
done:
    if (SUCCEEDED(comInit))
        CoUninitialize();
    if (site)
        site->Release();
    if (object)
        object->Release();
    if (storage)
        storage->Release();
    if (bytes)
        bytes->Release();
    if (ole)
        ole->Release();
    if (smiley)
        smiley->InternalRelease();
    g_blinkface.inserting = wasInserting;
    g_blinkface.insertingHost = previousHost;
    return S_OK;
}

// Returns S_OK even when the host is refused; a second control on the same host only records it,
// since the map already holds its subclass.
HRESULT CBlinkfaceCtrl::SetHostWindow(LONG hwndHostWindow, int nNotyfyMode)
{
    HWND host = (HWND)LongToHandle(hwndHostWindow);
    // Only a window of this thread can be subclassed and drawn into safely.
    if (!RichEditIsOwnWindow(host))
        return S_OK;
    m_hostWindow = host;
    m_notifyMode = nNotyfyMode;
    if (g_blinkface.hosts.find(host) == g_blinkface.hosts.end()) {
        HostWindowData data;
        data.host = host;
        // The previous procedure is kept so HostWndProc can chain every message to it and restore
        // it on WM_DESTROY.
        data.previous = (WNDPROC)SetWindowLongPtrW(host, GWLP_WNDPROC, (LONG_PTR)HostWndProc);
        g_blinkface.hosts[host] = data;
    }
    return S_OK;
}

// The smiley control under a screen point of the host, or NULL.
static IBlinkfaceCtrl2* SmileyUnderPoint(HWND host, POINT screen)
{
    IRichEditOle* ole = RichEditGetOle(host);
    if (!ole)
        return NULL;
    IUnknown* object = NULL;
    bool tomAnswered = false;
    ITextDocument* doc = RichEditGetTextDocument(ole);
    if (doc) {
        ITextRange* range = NULL;
        // RangeFromPoint gives the insertion point nearest the cursor; over a smiley's right half
        // that is after it, so an empty result is retried with the range widened back by one
        // character.
        if (SUCCEEDED(doc->RangeFromPoint(screen.x, screen.y, &range)) && range) {
            HRESULT hr = range->GetEmbeddedObject(&object);
            // E_NOTIMPL means this rich edit has no GetEmbeddedObject, and only then the
            // EM_CHARFROMPOS fallback below runs; if no text document is available at all, no
            // object is found.
            if (hr != E_NOTIMPL) {
                tomAnswered = true;
                if (!object) {
                    LONG start = 0;
                    range->GetStart(&start);
                    range->SetRange(start - 1, start);
                    range->GetEmbeddedObject(&object);
                }
            }
            range->Release();
        }
        if (!tomAnswered) {
            // Without those calls: the character under the point, then the one
            // before it, from the objects' positions.
            POINTL client = {screen.x, screen.y};
            POINT p = {screen.x, screen.y};
            ScreenToClient(host, &p);
            client.x = p.x;
            client.y = p.y;
            // The rich edit's EM_CHARFROMPOS takes a POINTL in client coordinates, hence the
            // conversion from screen coordinates above.
            LONG cp = (LONG)SendMessageW(host, EM_CHARFROMPOS, 0, (LPARAM)&client);
            object = RichEditObjectAt(ole, cp);
            if (!object)
                object = RichEditObjectAt(ole, cp - 1);
        }
        doc->Release();
    }
    ole->Release();
    // The caller owns the returned reference; an embedded object that is not a smiley gives NULL.
    IBlinkfaceCtrl2* smiley = NULL;
    if (object) {
        object->QueryInterface(IID_IBlinkfaceCtrl2, (void**)&smiley);
        object->Release();
    }
    return smiley;
}

static LRESULT CALLBACK HostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::map<HWND, HostWindowData>::iterator found = g_blinkface.hosts.find(window);
    // A window no longer in the map has no known previous procedure, so the message is answered
    // with 0 without chaining.
    if (found == g_blinkface.hosts.end())
        return 0;
    // The previous procedure is copied out first because WM_DESTROY erases the map entry, yet the
    // message must still reach that procedure.
    WNDPROC previous = found->second.previous;
    if (message == WM_DESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)previous);
        g_blinkface.hosts.erase(found);
    } else if (message == WM_MOUSEMOVE) {
        // The coordinates are cast to short so positions left of or above the client area keep
        // their sign.
        POINT point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        ClientToScreen(window, &point);
        IBlinkfaceCtrl2* smiley = SmileyUnderPoint(window, point);
        if (smiley) {
            smiley->ShowHint();
            smiley->Release();
        } else if (g_blinkface.tooltipOwner) {
            g_blinkface.tooltipOwner->HideTooltip();
        }
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

void CBlinkfaceCtrl::ShowTooltip()
{
    // The tooltip goes with the window it was made for.
    if (g_blinkface.tooltip && !IsWindow(g_blinkface.tooltip)) {
        if (g_blinkface.tooltipOwner)
            g_blinkface.tooltipOwner->m_tooltipShown = 0;
        g_blinkface.tooltip = NULL;
        g_blinkface.tooltipOwner = NULL;
    }
    // Already showing for this control: the tool is not re-added on every mouse move.
    if (g_blinkface.tooltipOwner == this && m_tooltipShown)
        return;
    // If the other owner still shows the tooltip, its HideTooltip destroys the window and clears
    // the shared pointer, so a new window is created below, owned by this host.
    if (g_blinkface.tooltip && g_blinkface.tooltipOwner && g_blinkface.tooltipOwner != this)
        g_blinkface.tooltipOwner->HideTooltip();
    g_blinkface.tooltipOwner = this;
    if (!g_blinkface.tooltip) {
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_BAR_CLASSES};
        InitCommonControlsEx(&init);
        g_blinkface.tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, NULL, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hostWindow,
                                              NULL, ComGetModule().GetInstance(), NULL);
        if (!g_blinkface.tooltip)
            return;
        SetWindowPos(g_blinkface.tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    TOOLINFOW info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND;
    info.hwnd = m_hostWindow;
    info.uId = (UINT_PTR)m_hostWindow;
    // The tools are keyed by the host handle, so any earlier tool for this host is removed first
    // and a single tool remains with the new rectangle and text.
    if (SendMessageW(g_blinkface.tooltip, TTM_GETTOOLINFOW, 0, (LPARAM)&info))
        SendMessageW(g_blinkface.tooltip, TTM_DELTOOLW, 0, (LPARAM)&info);
    ZeroMemory(&info, sizeof(info));
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = m_hostWindow;
    info.uId = (UINT_PTR)m_hostWindow;
    info.rect = m_drawRect;
    info.lpszText = const_cast<wchar_t*>(m_hint.c_str());
    SendMessageW(g_blinkface.tooltip, TTM_ADDTOOLW, 0, (LPARAM)&info);
    // The initial delay is set to 100 ms so the hint appears soon after the mouse stops.
    SendMessageW(g_blinkface.tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(100, 0));
    m_tooltipShown = 1;
}

void CBlinkfaceCtrl::HideTooltip()
{
    // Only the owner that is showing the tooltip destroys it; calls from any other control do
    // nothing.
    if (g_blinkface.tooltipOwner != this || !m_tooltipShown)
        return;
    m_tooltipShown = 0;
    if (g_blinkface.tooltip)
        DestroyWindow(g_blinkface.tooltip);
    g_blinkface.tooltip = NULL;
    g_blinkface.tooltipOwner = NULL;
}
