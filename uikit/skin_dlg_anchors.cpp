/*
 * skin_dlg_anchors.cpp - anchored child windows and the avatar picture of a
 * skinned dialog.
 */
#include <stdlib.h>
#include <string.h>

#include "uikit/picture_file.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_path.h"

namespace {

// The size of the client area at the last copy of the children's pixels:
// one for the whole program.
SIZE g_lastCopiedSize = {-1, -1};

// The anchor's rectangle resolved against a client of w x h.
CRect ResolveAnchor(const RECT& r, int w, int h)
{
    // Each edge goes through SkinResolveNegative with the width for left and right and the height
    // for top and bottom, so a negative value counts from the right or bottom edge of a w x h
    // client.
    int left = SkinResolveNegative(r.left, w), top = SkinResolveNegative(r.top, h);
    int right = SkinResolveNegative(r.right, w), bottom = SkinResolveNegative(r.bottom, h);
    return CRect(left, top, right, bottom);
}

// Moves a child to r (repainting it) unless it is there already.
void MoveChild(CWnd* wnd, const CRect& r)
{
    // A NULL window or a destroyed handle is skipped, so an anchor may outlive its child.
    if (wnd == NULL || !::IsWindow(wnd->m_hWnd))
        return;
    RECT now;
    ::GetWindowRect(wnd->m_hWnd, &now);
    // The window rectangle is in screen coordinates; mapping it to the parent's client coordinates
    // makes it comparable with r. A window without a parent is compared in screen coordinates.
    HWND parent = ::GetParent(wnd->m_hWnd);
    if (parent != NULL)
        ::MapWindowPoints(NULL, parent, (LPPOINT)&now, 2);
    // An unchanged position returns early, which avoids a repaint of the child at every layout
    // pass.
    if (::EqualRect(&now, &r))
        return;
    ::MoveWindow(wnd->m_hWnd, r.left, r.top, r.Width(), r.Height(), TRUE);
}

} // namespace

// An existing key only takes the new rectangle: slot and wnd are ignored, so the first window
// stored under a key stays. Only the first anchor with the key is updated.
SkinAnchor* CSkinDlg::AddAnchor(int slot, CWnd* wnd, int key, int left, int top, int right, int bottom)
{
    for (SkinAnchor* a : m_anchors) {
        if (a->key == key) {
            a->rect = RECT{left, top, right, bottom};
            return a;
        }
    }
    // A new anchor has all slots cleared and exactly one window, in the given slot.
    SkinAnchor* anchor = new SkinAnchor();
    memset(anchor->slots, 0, sizeof(anchor->slots));
    anchor->slots[slot] = wnd;
    anchor->key = key;
    anchor->rect = RECT{left, top, right, bottom};
    m_anchors.push_back(anchor);
    return anchor;
}

void CSkinDlg::AnchorHtmlTab(CWnd* htmlTab, int key, int left, int top, int bottom)
{
    // The right edge is fixed at -1, counted from the right edge.
    AddAnchor(ANCHOR_SLOT_HTML_TAB, htmlTab, key, left, top, -1, bottom);
}

void CSkinDlg::AnchorEdit(CWnd* edit, int key, int left, int top, int right, int bottom)
{
    AddAnchor(ANCHOR_SLOT_EDIT, edit, key, left, top, right, bottom);
}

void CSkinDlg::AnchorScrollWnd(CWnd* scrollWnd, int key, int left, int top, int right, int bottom)
{
    AddAnchor(ANCHOR_SLOT_SCROLL_WND, scrollWnd, key, left, top, right, bottom);
}

void CSkinDlg::AnchorYSplitter(CWnd* splitter, int key, int top, int right, int bottom)
{
    // The left edge is fixed at 1.
    AddAnchor(ANCHOR_SLOT_Y_SPLITTER, splitter, key, 1, top, right, bottom);
}

void CSkinDlg::AnchorXSplitter(CWnd* splitter)
{
    // Key and rectangle are fixed; MoveAnchoredWindows may pull left and right in to keep 400
    // pixels on its right.
    AddAnchor(ANCHOR_SLOT_X_SPLITTER, splitter, 10031, 190, 70, 197, -3);
}

void CSkinDlg::AnchorTab(CWnd* tab, int key, int left, int top, int right, int bottom)
{
    AddAnchor(ANCHOR_SLOT_TAB, tab, key, left, top, right, bottom);
}

void CSkinDlg::AnchorStatic(CWnd* label, int key, int top, int right, int bottom)
{
    // Unlike AddAnchor, every anchor with the key is updated, all with the left edge at -105.
    BOOL found = FALSE;
    for (SkinAnchor* a : m_anchors) {
        if (a->key == key) {
            a->rect = RECT{-105, top, right, bottom};
            found = TRUE;
        }
    }
    if (!found)
        AddAnchor(ANCHOR_SLOT_STATIC, label, key, -105, top, right, bottom);
}

void CSkinDlg::AnchorUserTree(CWnd* tree)
{
    AddAnchor(ANCHOR_SLOT_USER_TREE, tree, 10040, 37, 126, -1, -97);
}

void CSkinDlg::AnchorSendFileCtrl(CWnd* sendFileCtrl)
{
    AddAnchor(ANCHOR_SLOT_SEND_FILE, sendFileCtrl, 13, -358, 100, -1, -31);
}

const SkinAnchor* CSkinDlg::FindAnchor(int key) const
{
    for (const SkinAnchor* a : m_anchors)
        if (a->key == key)
            return a;
    return NULL;
}

void CSkinDlg::MoveAnchoredWindows(int w, int h)
{
    // At most one plain window is moved per anchor: the first non-NULL slot in this order.
    static const int kPlain[] = {ANCHOR_SLOT_RESERVED1, ANCHOR_SLOT_HTML_TAB, ANCHOR_SLOT_EDIT,
                                 ANCHOR_SLOT_RESERVED4, ANCHOR_SLOT_STATIC};
    static const int kOthers[] = {ANCHOR_SLOT_SCROLL_WND, ANCHOR_SLOT_TAB,       ANCHOR_SLOT_RESERVED10,
                                  ANCHOR_SLOT_RESERVED11, ANCHOR_SLOT_USER_TREE, ANCHOR_SLOT_SEND_FILE};
    for (SkinAnchor* a : m_anchors) {
        CWnd* plain = NULL;
        for (int slot : kPlain) {
            if (a->slots[slot] != NULL) {
                plain = a->slots[slot];
                break;
            }
        }
        // The X splitter is moved only when the anchor has no plain window.
        if (plain != NULL) {
            MoveChild(plain, ResolveAnchor(a->rect, w, h));
        } else if (a->slots[ANCHOR_SLOT_X_SPLITTER] != NULL) {
            // The vertical splitter keeps 400 pixels on its right.
            if (w - a->rect.right < 400) {
                // The clamp writes back into the stored rectangle, so the narrowed place stays
                // after the dialog widens. Example: w = 550 with right 197 gives 353 < 400, so
                // right becomes 150 and left 142.
                a->rect.right = w - 400;
                a->rect.left = w - 408;
            }
            MoveChild(a->slots[ANCHOR_SLOT_X_SPLITTER], ResolveAnchor(a->rect, w, h));
        }
        if (a->slots[ANCHOR_SLOT_Y_SPLITTER] != NULL) {
            // The horizontal splitter keeps 227 pixels below it.
            if (h - a->rect.bottom < 227) {
                // Same rule vertically. Example: h = 400 with bottom 200 gives 200 < 227, so
                // bottom becomes 173 and top 165.
                a->rect.bottom = h - 227;
                a->rect.top = h - 235;
            }
            MoveChild(a->slots[ANCHOR_SLOT_Y_SPLITTER], ResolveAnchor(a->rect, w, h));
        }
        // Every window in these slots moves to the same resolved rectangle.
        for (int slot : kOthers)
            if (a->slots[slot] != NULL)
                MoveChild(a->slots[slot], ResolveAnchor(a->rect, w, h));
    }
}

void CSkinDlg::PlaceAnchoredWindows()
{
    CRect client;
    // Nothing moves without a window, if GetClientRect fails, or while the client is empty (for
    // example while minimised).
    if (m_hWnd == NULL || !::GetClientRect(m_hWnd, &client) || client.IsRectEmpty())
        return;
    MoveAnchoredWindows(client.Width(), client.Height());
}

void CSkinDlg::DrawAnchoredWindows(HDC dc, int w, int h)
{
    // g_lastCopiedSize is shared by all dialogs, so a second dialog of the same client size also
    // skips the copy unless a border drag is in progress.
    if (w == g_lastCopiedSize.cx && h == g_lastCopiedSize.cy && !m_borderDrag)
        return;
    for (SkinAnchor* a : m_anchors) {
        CWnd* child = a->Window();
        if (child == NULL || !::IsWindow(child->m_hWnd) || !::IsWindowVisible(child->m_hWnd))
            continue;
        CRect r = ResolveAnchor(a->rect, w, h);
        // The child's whole window, non-client area included, is copied from its top-left into its
        // resolved place.
        HDC childDC = ::GetWindowDC(child->m_hWnd);
        if (childDC != NULL) {
            ::BitBlt(dc, r.left, r.top, r.Width(), r.Height(), childDC, 0, 0, SRCCOPY);
            ::ReleaseDC(child->m_hWnd, childDC);
        }
    }
    if (m_avatarWnd != NULL && ::IsWindow(m_avatarWnd->m_hWnd) && ::IsWindowVisible(m_avatarWnd->m_hWnd)) {
        HDC avatarDC = ::GetWindowDC(m_avatarWnd->m_hWnd);
        if (avatarDC != NULL) {
            CRect r = ResolveAnchor(m_avatarRect, w, h);
            ::BitBlt(dc, r.left, r.top, r.Width(), r.Height(), avatarDC, 0, 0, SRCCOPY);
            ::ReleaseDC(m_avatarWnd->m_hWnd, avatarDC);
        }
    }
    // The size is recorded even when no child was copied.
    g_lastCopiedSize.cx = w;
    g_lastCopiedSize.cy = h;
}

void CSkinDlg::SetAvatar(int controlId, CWnd* avatarWnd, int left, int top, int right, int bottom, LPCWSTR file)
{
    m_avatarControlId = controlId;
    m_avatarWnd = avatarWnd;
    m_avatarRect = RECT{left, top, right, bottom};
    // A static control paints its own background after the dialog has drawn
    // the picture into it, which left the picture blank: owner-drawn, its
    // paint asks the dialog (WM_DRAWITEM), which draws the picture.
    wchar_t className[16] = L"";
    // Only a window whose class is "Static" (any case) has its type bits replaced by SS_OWNERDRAW;
    // other windows keep their style.
    if (avatarWnd != NULL && ::IsWindow(avatarWnd->m_hWnd) &&
        ::GetClassNameW(avatarWnd->m_hWnd, className, 16) > 0 && lstrcmpiW(className, L"Static") == 0) {
        LONG style = ::GetWindowLongW(avatarWnd->m_hWnd, GWL_STYLE);
        ::SetWindowLongW(avatarWnd->m_hWnd, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_OWNERDRAW);
    }
    CString path;
    // An empty string asks for the user's own avatar path; NULL keeps path empty, which then falls
    // back to the default picture.
    BOOL own = file != NULL && file[0] == 0;
    if (own)
        path = AskOwnAvatarPath();
    else if (file != NULL)
        path = file;
    if (path.IsEmpty())
        path = SkinFilePath(L"Avatar\\man.jpg");
    // The own-avatar setting is stored even when it fell back to the default path.
    if (own)
        SetOwnAvatarFile(path);
    m_avatarFile = path;
    m_avatarLoaded = LoadAvatarPicture(path);
}

BOOL CSkinDlg::LoadAvatarPicture(LPCWSTR file)
{
    // The old picture is released before loading, so a failed load leaves no picture rather than
    // the previous one.
    if (m_avatarPicture != NULL) {
        m_avatarPicture->Release();
        m_avatarPicture = NULL;
    }
    m_avatarLoaded = FALSE;
    m_avatarPicture = PictureFileLoad(file, RGB(255, 255, 255));
    BOOL loaded = m_avatarPicture != NULL;
    m_avatarLoaded = loaded;
    // Invalidating without erase makes the owner-drawn window repaint through WM_DRAWITEM; after a
    // failed load the window is not invalidated.
    if (loaded && m_avatarWnd != NULL)
        ::InvalidateRect(m_avatarWnd->m_hWnd, NULL, FALSE);
    return loaded;
}

void CSkinDlg::DrawAvatar()
{
    // Nothing is drawn without a loaded picture or a live avatar window.
    if (!m_avatarLoaded || m_avatarPicture == NULL || m_avatarWnd == NULL || !::IsWindow(m_avatarWnd->m_hWnd))
        return;
    RECT r;
    ::GetClientRect(m_avatarWnd->m_hWnd, &r);
    HDC dc = ::GetDC(m_avatarWnd->m_hWnd);
    if (dc == NULL)
        return;
    RenderAvatar(dc, r);
    ::ReleaseDC(m_avatarWnd->m_hWnd, dc);
}

void CSkinDlg::RenderAvatar(HDC dc, RECT r)
{
    // The background is painted even when there is no picture.
    PaintBehindAvatar(dc, r);
    if (!m_avatarLoaded || m_avatarPicture == NULL)
        return;
    ::InflateRect(&r, -1, -1);
    // A client of 2 x 2 or less shrinks to nothing and no picture is drawn.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    PictureRenderScaled(m_avatarPicture, dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}
