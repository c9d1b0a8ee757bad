/*
 * skin_dlg_elements.cpp - the skin's element API: areas, lines, gradient
 * rectangles, pictures, text labels, the title and the clickable elements.
 */
#include "uikit/skin_dlg.h"

#include "uikit/skin_area.h"
#include "uikit/skin_check_box.h"
#include "uikit/skin_image_button.h"
#include "uikit/skin_normal_button.h"

namespace {

CRect ClientOf(HWND hWnd)
{
    CRect client;
    if (hWnd != NULL)
        ::GetClientRect(hWnd, &client);
    return client;
}

} // namespace

void CSkinDlg::AddArea(int left, int top, int right, int bottom, int topPercent, int bottomPercent)
{
    // The area receives the client rectangle as it is at the time of the call together with the
    // given rectangle, and is kept on the heap in m_areas; the caller gets no pointer back.
    m_areas.push_back(new CArea(m_hWnd, ClientOf(m_hWnd), CRect(left, top, right, bottom), topPercent, bottomPercent));
}

void CSkinDlg::AddLine(int id, int left, int top, int right, int bottom, int transparency, BOOL horizontal,
                       BOOL highlight, BOOL highlightBefore)
{
    // The aggregate follows SkinLine's field order, not the parameter order: transparency comes
    // after highlightBefore here, so reordering either list would silently shift values between
    // fields of compatible types.
    m_lines.push_back(new SkinLine{id, left, top, right, bottom, horizontal, highlight, highlightBefore, transparency,
                                   TRUE});
}

void CSkinDlg::AddGradientRect(int id, int left, int top, int right, int bottom, BOOL vertical, int startPercent,
                               int endPercent)
{
    // m_skinColour is copied at the time of the call, so a later change of the skin colour does
    // not reach this rectangle through this field.
    m_gradients.push_back(new SkinGradientRect{id, left, top, right, bottom, m_skinColour, startPercent, endPercent,
                                               vertical, TRUE});
}

void CSkinDlg::AddImage(int id, LPCWSTR imageName, int x, int y, int height, int width)
{
    SkinPicture* picture = new SkinPicture();
    picture->id = id;
    picture->x = x;
    picture->y = y;
    picture->height = height;
    picture->width = width;
    picture->visible = TRUE;
    // A failed load is not checked; the picture is added and stays in m_pictures either way.
    LoadSkinImage(picture->image, imageName);
    m_pictures.push_back(picture);
}

// Every picture with the id changes, duplicates included; nothing is invalidated here, so the
// change appears only at the next paint.
void CSkinDlg::ShowImage(int id, BOOL visible)
{
    for (SkinPicture* p : m_pictures)
        if (p->id == id)
            p->visible = visible;
}

// Updates the label with this id in place if one exists, else appends a new visible one; an
// existing label keeps its current visibility.
void CSkinDlg::AddText(int id, LPCWSTR text, int left, int top, int right, int bottom, LPCWSTR face, int height,
                       COLORREF colour, int weight)
{
    CSize size = ClientSize();
    SkinTextLabel* label = NULL;
    for (SkinTextLabel* l : m_labels) {
        if (l->id == id) {
            label = l;
            break;
        }
    }
    if (label != NULL) {
        // The old rectangle is invalidated before the fields change, so the area the previous text
        // covered is repainted even when the new rectangle differs; the new one is invalidated at
        // the end.
        InvalidateClientRect(SkinTextLabelRect(*label, size.cx, size.cy));
    } else {
        label = new SkinTextLabel();
        label->id = id;
        label->visible = TRUE;
        m_labels.push_back(label);
    }
    label->text = text;
    label->left = left;
    label->top = top;
    label->right = right;
    label->bottom = bottom;
    label->face = face;
    label->height = height;
    label->colour = colour;
    label->weight = weight;
    // The font is rebuilt from face, height and weight, so this call must follow their assignment.
    label->MakeFont();
    InvalidateClientRect(SkinTextLabelRect(*label, size.cx, size.cy));
}

void CSkinDlg::ShowText(int id, BOOL visible)
{
    for (SkinTextLabel* l : m_labels)
        if (l->id == id)
            l->visible = visible;
}

void CSkinDlg::SetTitle(LPCWSTR text)
{
    m_title = text;
}

CImageButton* CSkinDlg::AddImageButton(int id, int x, int y, int width, int height, LPCWSTR normal, LPCWSTR hover,
                                       LPCWSTR down, LPCWSTR disabled, LPCWSTR caption, int captionX, int captionY)
{
    // A negative height becomes the bottom itself, in the skin's convention where negative
    // coordinates count from the far edge: y 178 with height 23 gives bottom 201, with height -8
    // gives bottom -8.
    CRect given(x, y, x + width, height < 0 ? height : y + height);
    CImageButton* button = new CImageButton(m_hWnd, id, ClientOf(m_hWnd), given, normal, hover, down, disabled,
                                            caption, captionX, captionY);
    m_clickable.push_back(button);
    return button;
}

CNormalButton* CSkinDlg::AddNormalButton(int id, int x, int y, int width, int height, LPCWSTR icon, int iconX,
                                         int iconY, LPCWSTR caption, int captionX, int captionY)
{
    CNormalButton* button = new CNormalButton(m_hWnd, id, ClientOf(m_hWnd), CRect(x, y, x + width, y + height), icon,
                                              iconX, iconY, caption, captionX, captionY, FALSE);
    m_clickable.push_back(button);
    return button;
}

CNormalButton* CSkinDlg::AddNormalButtonEx(int id, int x, int y, int width, int height, LPCWSTR icon, int iconX,
                                           LPCWSTR caption, int captionX, int captionY, LPCWSTR disabledImage)
{
    CNormalButton* button = new CNormalButton(m_hWnd, id, ClientOf(m_hWnd), CRect(x, y, x + width, y + height), icon,
                                              iconX, 0, caption, captionX, captionY, TRUE);
    button->SetDisabledImage(disabledImage);
    m_clickable.push_back(button);
    return button;
}

CNormalButton* CSkinDlg::AddTextButton(int id, int x, int y, int width, LPCWSTR caption, int captionX, int captionY,
                                       int value)
{
    // A fixed height of 21 and an empty icon at 0,0: y 276 gives a bottom of 297.
    CNormalButton* button = new CNormalButton(m_hWnd, id, ClientOf(m_hWnd), CRect(x, y, x + width, y + 21), L"", 0,
                                              0, caption, captionX, captionY, FALSE);
    button->SetValue(value);
    m_clickable.push_back(button);
    return button;
}

CControlBase* CSkinDlg::AddSystemSetButton(int id, int y, LPCWSTR icon, LPCWSTR caption, int captionX, int captionY)
{
    // A fixed x span from 2 to 152 and a height of 22: y 306 gives 306 to 328.
    CSystemSetButton* button = new CSystemSetButton(m_hWnd, id, ClientOf(m_hWnd), CRect(2, y, 152, y + 22), icon,
                                                    caption, captionX, captionY);
    m_clickable.push_back(button);
    return button;
}

CControlBase* CSkinDlg::AddCheckBox(LPCWSTR caption, int captionX, int captionY)
{
    // The rectangle is fixed at 20,37 to 76,57 and no id is passed; SetCheckBoxState later looks
    // the box up by SKIN_CHECK_BOX_ID.
    CCheckBoxButton* box = new CCheckBoxButton(m_hWnd, ClientOf(m_hWnd), CRect(20, 37, 76, 57), caption, captionX,
                                               captionY);
    m_clickable.push_back(box);
    return box;
}

void CSkinDlg::SetCheckBoxState(BOOL checked)
{
    // NULL when no element has the id or the first one found is not a check box; then nothing
    // changes. No repaint is requested either way.
    CCheckBoxButton* box = dynamic_cast<CCheckBoxButton*>(FindButton(SKIN_CHECK_BOX_ID));
    if (box != NULL)
        box->m_checkedFlag = checked ? 1 : 0;
}

void CSkinDlg::ShowEditFrames(BOOL visible)
{
    // Only elements in m_editFrames with SKIN_ID_EDIT_FRAME change; elements added there with
    // other ids keep their visibility.
    for (CControlBase* e : m_editFrames)
        if (e->m_id == SKIN_ID_EDIT_FRAME)
            e->m_visible = visible;
}

void CSkinDlg::ShowButton(int id, BOOL visible)
{
    // No repaint is requested, unlike DisableButton.
    for (CControlBase* e : m_clickable)
        if (e->m_id == id)
            e->m_visible = visible;
}

void CSkinDlg::DisableButton(int id, BOOL disabled)
{
    for (CControlBase* e : m_clickable) {
        if (e->m_id == id) {
            e->m_disabled = disabled;
            // Each matching element is invalidated, so the disabled look appears without waiting
            // for another paint.
            InvalidateElement(e);
        }
    }
}

void CSkinDlg::SetButtonDisabledImage(int id, LPCWSTR imageName)
{
    // No-op when the id is absent or the first element with it is not a CNormalButton.
    CNormalButton* button = dynamic_cast<CNormalButton*>(FindButton(id));
    if (button != NULL)
        button->SetDisabledImage(imageName);
}

CControlBase* CSkinDlg::FindButton(int id) const
{
    // Linear search in insertion order; with duplicate ids the first one added wins.
    for (CControlBase* e : m_clickable)
        if (e->m_id == id)
            return e;
    return NULL;
}

void CSkinDlg::AddClickableElement(CControlBase* element)
{
    // A NULL element is ignored.
    if (element != NULL)
        m_clickable.push_back(element);
}

void CSkinDlg::AddEditFrameElement(CControlBase* element)
{
    if (element != NULL)
        m_editFrames.push_back(element);
}
