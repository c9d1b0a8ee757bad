/*
 * skin_dlg.h - CSkinDlg, the skin engine that draws every dialog of the
 * client: a window in the skin colour with translucent bands, a thin
 * two-tone border with cut corners, a caption in the top-left corner, its
 * own caption buttons and windowless elements, and anchored child windows.
 *
 * A dialog embeds one CSkinDlg, attaches it in its initialisation (Attach),
 * then adds its elements and anchors (the element API below). The skin hooks
 * the dialog through the hook chain (CSubclassWnd) and takes over painting,
 * erasing, sizing limits, hit testing and the mouse over elements; every
 * other message goes on to the dialog.
 *
 * Element ids double as window messages: a click on an element sends the
 * message numbered by its id to the dialog with wParam 1 and lParam 1; the
 * caption buttons run their actions instead (11700 and 32909 maximise or
 * restore, 11800 minimise, 32908 close: the close action sends 32908 with
 * wParam 0 and lParam 0, and the dialog closes itself). When the mouse moves
 * onto an element the dialog is sent SKIN_MSG_HOVER with the element id.
 *
 * While the mouse is over a skinned dialog it holds the application's
 * main-window role; the role goes back to the main dialog
 * (SetSkinMainDialog) before the close action and before the window is
 * destroyed by any path.
 *
 * Coordinates are client coordinates of the dialog; a negative value counts
 * from the right or bottom edge (labels and gradient rectangles also at 0,
 * see each operation). Pictures are named relative to the skin folder; a
 * picture that does not load draws nothing. UI thread only; the skin owns
 * every element, record and anchor and frees them with itself.
 */
#ifndef VANTRI_UIKIT_SKIN_DLG_H
#define VANTRI_UIKIT_SKIN_DLG_H

#include <objidl.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

#include "uikit/skin_control_base.h"
#include "uikit/skin_ids.h"
#include "uikit/skin_records.h"
#include "uikit/subclass_wnd.h"
#include "uikit/uikit_messages.h"

class CImageButton;
class CNormalButton;
class SkinBackBuffer;

class CSkinDlg : public CSubclassWnd {
    DECLARE_DYNAMIC(CSkinDlg)
public:
    CSkinDlg();
    // Unhooks the dialog and frees every element, record and anchor.
    ~CSkinDlg() override;

    // --- frame ---------------------------------------------------------
    // Hooks dialog (which must have a window), adds the minimise and
    // maximise box styles, stores the flags (a frameless skin is never
    // resizable), adds the caption buttons unless m_noCaptionButtons is set
    // or the skin is frameless, copies the application's skin colour and
    // samples the background (UpdateBkColor). FALSE for a dialog without a window.
    BOOL Attach(CWnd* dialog, BOOL frameless, BOOL maximisable, BOOL resizable);
    // Paints the skin background into an off-screen bitmap of the client
    // size and stores its pixel at (5, 5) as the sampled background colour.
    void UpdateBkColor();
    // The caption buttons' actions; a derived skin may override them.
    // Close: hides (after minimising) with m_hideOnClose, else sets the
    // closing flag, gives the main role back and sends 32908 (0, 0).
    virtual void OnCloseButton();
    virtual void OnMinimizeButton();
    // Restores a maximised dialog (0) or maximises it (1); invalidates it.
    virtual int OnMaximizeButton();
    // The skin's window procedure (see the header comment).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Sets the window region with corners cut in cornerRows rows (0..3).
    void SetWindowRegion(int cornerRows);

    // --- elements ------------------------------------------------------
    // A translucent white area washed from topPercent to bottomPercent.
    void AddArea(int left, int top, int right, int bottom, int topPercent, int bottomPercent);
    // A line in the skin colour (right and bottom count from the edge at 0
    // or less), with a white highlight beside it when highlight is set.
    void AddLine(int id, int left, int top, int right, int bottom, int transparency, BOOL horizontal,
                 BOOL highlight, BOOL highlightBefore);
    // A rectangle in the skin colour washed from startPercent to endPercent,
    // by rows when vertical, else by columns (values below 1 count from the edge).
    void AddGradientRect(int id, int left, int top, int right, int bottom, BOOL vertical, int startPercent,
                         int endPercent);
    // A picture at (x, y), stretched to width x height when both are set.
    void AddImage(int id, LPCWSTR imageName, int x, int y, int height, int width);
    void ShowImage(int id, BOOL visible);
    // A text label (0 or less counts from the edge); an existing label with
    // the id is updated instead and its old place invalidated.
    void AddText(int id, LPCWSTR text, int left, int top, int right, int bottom, LPCWSTR face, int height,
                 COLORREF colour, int weight);
    void ShowText(int id, BOOL visible);
    // The caption text.
    void SetTitle(LPCWSTR text);
    // An image button at (x, y, x + width, y + height); a negative height is
    // the bottom itself, counted from the bottom edge. Returns the element.
    CImageButton* AddImageButton(int id, int x, int y, int width, int height, LPCWSTR normal, LPCWSTR hover,
                                 LPCWSTR down, LPCWSTR disabled, LPCWSTR caption, int captionX, int captionY);
    // An icon button drawn over the background.
    CNormalButton* AddNormalButton(int id, int x, int y, int width, int height, LPCWSTR icon, int iconX, int iconY,
                                   LPCWSTR caption, int captionX, int captionY);
    // An icon button whose box is filled with the skin colour, with a
    // disabled image; the icon's y offset is 0.
    CNormalButton* AddNormalButtonEx(int id, int x, int y, int width, int height, LPCWSTR icon, int iconX,
                                     LPCWSTR caption, int captionX, int captionY, LPCWSTR disabledImage);
    // A 21-pixel high button without icon holding value.
    CNormalButton* AddTextButton(int id, int x, int y, int width, LPCWSTR caption, int captionX, int captionY,
                                 int value);
    // A settings tab button at (2, y, 152, y + 22).
    CControlBase* AddSystemSetButton(int id, int y, LPCWSTR icon, LPCWSTR caption, int captionX, int captionY);
    // The check box 32939 at (20, 37, 76, 57).
    CControlBase* AddCheckBox(LPCWSTR caption, int captionX, int captionY);
    void SetCheckBoxState(BOOL checked);
    // Sets the visible flag of every edit frame with id 51.
    void ShowEditFrames(BOOL visible);
    void ShowButton(int id, BOOL visible);
    // Sets the disabled flag of every clickable element with the id and
    // invalidates each one's rectangle.
    void DisableButton(int id, BOOL disabled);
    // A new disabled image for the first clickable element with the id (a CNormalButton).
    void SetButtonDisabledImage(int id, LPCWSTR imageName);
    // The first clickable element with the id, or NULL.
    CControlBase* FindButton(int id) const;
    // Adopts an element made elsewhere (the edit elements): as a clickable
    // element, or as an edit frame. The skin frees it.
    void AddClickableElement(CControlBase* element);
    void AddEditFrameElement(CControlBase* element);
    // The edit elements' operations, defined with them (skin_edit.cpp).
    void AddEdit(int id, int left, int top, int right, int bottom, int spaceRight, BOOL showEdit);
    void AddEditbtn(int left, int top, int right, int bottom, BOOL readOnly);

    // Places the avatar: control id, window, rectangle and picture file
    // (empty: the user's own avatar; NULL: the default "Avatar\man.jpg").
    void SetAvatar(int controlId, CWnd* avatarWnd, int left, int top, int right, int bottom, LPCWSTR file);
    // Loads the avatar picture from a file; FALSE (and no picture) on any failure.
    BOOL LoadAvatarPicture(LPCWSTR file);
    // Draws the avatar picture (or nothing) into its window now. The window
    // (a static control) is made owner-drawn by SetAvatar, so its own paint
    // draws the picture too (WM_DRAWITEM) instead of wiping it.
    void DrawAvatar();

    // --- anchors (an existing key only updates the rectangle) -------------
    void AnchorHtmlTab(CWnd* htmlTab, int key, int left, int top, int bottom);
    void AnchorEdit(CWnd* edit, int key, int left, int top, int right, int bottom);
    void AnchorScrollWnd(CWnd* scrollWnd, int key, int left, int top, int right, int bottom);
    void AnchorYSplitter(CWnd* splitter, int key, int top, int right, int bottom);
    void AnchorXSplitter(CWnd* splitter);
    void AnchorTab(CWnd* tab, int key, int left, int top, int right, int bottom);
    // Updates every anchor with the key.
    void AnchorStatic(CWnd* label, int key, int top, int right, int bottom);
    void AnchorUserTree(CWnd* tree);
    void AnchorSendFileCtrl(CWnd* sendFileCtrl);
    // The anchor with the key, or NULL (for tests and layouts).
    const SkinAnchor* FindAnchor(int key) const;
    // Moves every anchored window to its place for the client size now. A
    // dialog calls it once at the end of its set-up, while it is still
    // hidden, so the first paint finds its children in place instead of
    // moving (and repainting) each of them on the screen.
    void PlaceAnchoredWindows();

    // --- state read by dialogs and tests -------------------------------
    BOOL IsClosing() const { return m_closing; }
    CControlBase* HoveredElement() const { return m_hovered; }
    BOOL IsClientMode() const { return m_clientMode; }
    HRGN GetRegion() const { return m_region; }
    const std::vector<CControlBase*>& ClickableElements() const { return m_clickable; }
    const std::vector<CControlBase*>& EditFrames() const { return m_editFrames; }

    // Members, in the skin's order.
    BYTE m_borderDrag = 0;          // the last hit test was on a resize border
    BYTE m_resizable = 0;
    BYTE m_reserved1 = 1;
    BYTE m_frameless = 0;
    std::vector<SkinLine*> m_lines;
    std::vector<SkinGradientRect*> m_gradients;
    std::vector<SkinPicture*> m_pictures;
    std::vector<SkinTextLabel*> m_labels;
    std::vector<SkinAnchor*> m_anchors;
    int m_minTrackWidth = 98;       // dialogs overwrite these after attaching
    int m_minTrackHeight = 98;
    CFont m_captionFont;            // "Arial", 15, bold
    CString m_title;
    BYTE m_layoutNotify = 0;        // send SKIN_MSG_LAYOUT at every paint
    BYTE m_reserved2 = 0;
    COLORREF m_skinColour;
    POINT m_mouse = {-1, -1};       // last mouse position for hover states
    BYTE m_tracking = 0;            // a leave/hover tracking request is active
    BYTE m_pressed = 0;
    RECT m_update = {0, 0, 0, 0};   // update rectangle of the paint in progress
    RECT m_pressedRect = {-1, -1, -1, -1};
    BYTE m_captured = 0;
    BOOL m_clientMode = FALSE;      // an element is hovered
    BYTE m_hideOnClose = 0;         // the close action hides the window
    BYTE m_maximisable = 0;
    BYTE m_noCaptionButtons = 0;    // set before Attach for no caption buttons
    BYTE m_reserved3 = 1;
    BYTE m_closing = 0;
    // The avatar.
    // Renders the avatar picture into client of dc (1 pixel in from its edge),
    // over what the last paint drew under the avatar's window.
    void RenderAvatar(HDC dc, RECT client);
    // Fills client of dc (the avatar window's own) with the colour the last
    // paint gave the dialog just left of that window, so that the edge
    // around the picture shows the dialog, not whatever stood there before.
    void PaintBehindAvatar(HDC dc, RECT client);
    IPicture* m_avatarPicture = NULL;
    BOOL m_avatarLoaded = FALSE;
    CString m_avatarFile;
    CWnd* m_avatarWnd = NULL;
    BYTE m_mayBecomeMain = 1;       // cleared by a dialog to opt out of the main role
    BYTE m_notOnBorder = 1;
    RECT m_avatarRect = {0, 0, 0, 0};
    int m_avatarControlId = 0;

protected:
    void OnPaint();
    void DrawFrame(HDC dc, const CRect& client);
    void DrawBorder(HDC dc, const CRect& client);
    void DrawCaptionText(HDC dc);
    void MoveAnchoredWindows(int w, int h);
    void DrawAnchoredWindows(HDC dc, int w, int h);
    LRESULT OnNcHitTest(POINT screen);
    void OnMouseMove(POINT p);
    void OnMouseLeave();
    void OnLButtonDown(POINT p);
    void OnLButtonUp(POINT p);
    void OnLButtonDblClk(POINT p);
    // Runs the element's action (caption buttons) or sends its id.
    void OnElementClick(CControlBase* element);
    // Whether the element is skipped by the maximise/restore rule.
    BOOL HiddenByMaximizeRule(const CControlBase* element, BOOL zoomed) const;
    void InvalidateElement(const CControlBase* element);
    void InvalidateClientRect(const RECT& r);
    // Drops the hover and any hold on the mouse (window going away).
    void ReleaseMouseState();
    // The press ends without its release (the capture was taken away): the
    // pressed element's look goes back, and no element click follows.
    void CancelPress();
    SkinAnchor* AddAnchor(int slot, CWnd* wnd, int key, int left, int top, int right, int bottom);
    CSize ClientSize() const;

    std::vector<CControlBase*> m_clickable;   // buttons, check box, status element
    std::vector<CControlBase*> m_editFrames;
    std::vector<CControlBase*> m_areas;
    CControlBase* m_hovered = NULL;
    HRGN m_region = NULL;           // the region handed to the window
    SIZE m_regionSize = {-1, -1};   // size and depth of the region last set
    int m_regionRows = -1;
    BOOL* m_destroyedFlag = NULL;   // set by the destructor while a click runs
    SkinBackBuffer* m_buffer = NULL;  // the paints' back buffer, kept while it is large enough
    BOOL m_paintZoomed = FALSE;     // maximised, read once per paint
};

#endif
