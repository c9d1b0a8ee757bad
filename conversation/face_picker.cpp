/*
 * face_picker.cpp - the face picker's dialog procedure and the face picture
 * table. Only the first page (50 cells) is ever shown.
 */
#include "conversation/face_picker.h"

#include <stdio.h>

#include "classlib/dialog.h"
#include "engine/client_context.h"

// The one table the picker draws from. FaceImageTableLoad fills it and keeps its decoded pictures
// across loads while the folder pattern and the file count stay the same.
FaceImageTable g_faceImages;

// The grid: cells 27 x 28 pixels, 29 apart, from (7, 29).
static const int FACE_GRID_LEFT = 7;
static const int FACE_GRID_TOP = 29;
static const int FACE_GRID_STEP = 29;
// A release must fall inside these bounds, 7 <= x < 296 and 29 <= y < 173, to end the picker with
// the hovered face.
static const int FACE_GRID_RIGHT = 296; // the release test's bounds (edges excluded)
static const int FACE_GRID_BOTTOM = 173;

namespace {

// Per-dialog state. WM_INITDIALOG allocates it and stores it in DWLP_USER. WM_DESTROY frees it and
// resets the slot to 0, so any message that comes later sees NULL.
struct PickerState {
    int page;
    int hovered;  // cell or -1
    // Paint draws a white frame over this cell to cover the blue frame it had while hovered.
    int previous; // cell or -1
    HBITMAP background;
    bool ended;   // EndDialog was called: losing the activation as it
                  // closes must not end it again (each ending hands the
                  // activation on anew)
};

} // namespace

int FaceImageTableLoad(HINSTANCE instance)
{
    g_faceImages.instance = instance;
    int files = 0;
    wchar_t* pattern = GetSkinPath(L"Face\\*.gif");
    // Copied before free(pattern) below. The full pattern path is the key that tells a later call
    // whether the same folder is already loaded.
    std::wstring folder = pattern != NULL ? pattern : L"";
    WIN32_FIND_DATAW found;
    HANDLE search = pattern != NULL ? ::FindFirstFileW(pattern, &found) : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Only the number of matching files is used, not their names. With 000.gif, 001.gif
            // and 005.gif present, files is 3, so 000 to 002 are loaded, 002 stays an empty
            // picture and 005 is never loaded.
            files++;
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    free(pattern);
    // A chat window loads the table each time its picker opens: decoding
    // the pictures again each time would be most of the opening's cost.
    if (files > 0 && files == g_faceImages.count && folder == g_faceImages.folder)
        return g_faceImages.count;
    // From here the table is rebuilt from scratch. With zero files it stays empty, with count and
    // pageCount 0.
    g_faceImages.images.clear();
    g_faceImages.folder = folder;
    for (int face = 0; face < files; face++) {
        wchar_t name[32];
        swprintf(name, 32, L"Face\\%03d.gif", face);
        wchar_t* path = GetSkinPath(name);
        std::unique_ptr<CImage> image(new CImage());
        if (path != NULL)
            image->Load(path);
        free(path);
        g_faceImages.images.push_back(std::move(image));
    }
    g_faceImages.count = (int)g_faceImages.images.size();
    // Rounds up: 51 pictures give (51 + 49) / 50 = 2 pages, and 0 pictures give 0.
    g_faceImages.pageCount = (g_faceImages.count + FACE_PICKER_CELLS - 1) / FACE_PICKER_CELLS;
    return g_faceImages.count;
}

// For cell 12: column 12 % 10 = 2 and row 12 / 10 = 1, so left = 7 + 58 = 65, top = 29 + 29 = 58,
// right = 92, bottom = 86. The cell number is not range-checked.
RECT FacePickerCellRect(int cell)
{
    RECT rect;
    rect.left = FACE_GRID_LEFT + (cell % FACE_PICKER_COLUMNS) * FACE_GRID_STEP;
    rect.top = FACE_GRID_TOP + (cell / FACE_PICKER_COLUMNS) * FACE_GRID_STEP;
    rect.right = rect.left + 27;
    rect.bottom = rect.top + 28;
    return rect;
}

static int HitTestPage(int x, int y, int page, int count)
{
    // The accepted area is exactly 10 columns by 5 rows of 29 pixels from (6, 28): 6 + 290 = 296
    // and 28 + 145 = 173. For (73, 72): row (72 - 28) / 29 = 1, column (73 - 6) / 29 = 2, so cell
    // 12.
    if (x < 6 || x >= 296 || y < 28 || y >= 173)
        return -1;
    int cell = ((y - 28) / FACE_GRID_STEP) * FACE_PICKER_COLUMNS + (x - 6) / FACE_GRID_STEP;
    // A cell past the last picture counts as no cell, so hovering and picking skip the empty
    // cells.
    if (page * FACE_PICKER_CELLS + cell >= count)
        return -1;
    return cell;
}

int FacePickerHitTest(int x, int y, int count)
{
    return HitTestPage(x, y, 0, count);
}

static INT_PTR PickerResult(const PickerState* state)
{
    // Gives -1 when no cell is hovered. The shown code only ever sets page to 0, so the result is
    // the hovered cell itself.
    return state->hovered >= 0 ? state->page * FACE_PICKER_CELLS + state->hovered : -1;
}

// The cell's rectangle grown by one pixel to the right and bottom (its frame).
static RECT FrameRect(int cell)
{
    RECT rect = FacePickerCellRect(cell);
    rect.right++;
    rect.bottom++;
    return rect;
}

static void Paint(HWND dialog, PickerState* state)
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(dialog, &paint);
    // Stops at the first cell without a picture. Each picture is centred in its cell using its own
    // width and height.
    for (int cell = 0; cell < FACE_PICKER_CELLS; cell++) {
        int face = state->page * FACE_PICKER_CELLS + cell;
        if (face >= g_faceImages.count)
            break;
        const CImage* image = g_faceImages.images[face].get();
        RECT rect = FacePickerCellRect(cell);
        image->Draw(dc, (rect.left + rect.right - image->GetWidth()) / 2,
                    (rect.top + rect.bottom - image->GetHeight()) / 2);
    }
    // With NULL_BRUSH, Rectangle draws frames only and leaves the pictures visible. The white
    // frame paints over the old blue frame of the previously hovered cell.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
    if (state->previous >= 0) {
        RECT rect = FacePickerCellRect(state->previous);
        ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    if (state->hovered >= 0) {
        // A COLORREF is laid out as 0x00BBGGRR, so 0xFF0000 is pure blue. The pen is deselected
        // before it is deleted.
        HPEN blue = ::CreatePen(PS_SOLID, 1, 0xFF0000);
        ::SelectObject(dc, blue);
        RECT rect = FacePickerCellRect(state->hovered);
        ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
        ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
        ::DeleteObject(blue);
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::EndPaint(dialog, &paint);
}

static void EraseBackground(HWND dialog, HDC dc, const PickerState* state)
{
    RECT all = {0, 0, FACE_PICKER_WIDTH, FACE_PICKER_HEIGHT};
    // Without the resource bitmap, or without an instance to load it from, the 300 x 200 area is
    // filled white.
    if (state->background == NULL) {
        ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        return;
    }
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, state->background);
    ::BitBlt(dc, 0, 0, FACE_PICKER_WIDTH, FACE_PICKER_HEIGHT, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    (void)dialog;
}

static INT_PTR CALLBACK PickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // NULL until WM_INITDIALOG stores the state, and again after WM_DESTROY clears it.
    PickerState* state = (PickerState*)::GetWindowLongPtrW(dialog, DWLP_USER);
    switch (message) {
    case WM_INITDIALOG: {
        state = new PickerState{0, -1, -1, NULL, false};
        ::SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)state);
        if (g_faceImages.instance != NULL)
            state->background = ::LoadBitmapW(g_faceImages.instance, MAKEINTRESOURCEW(IDB_FACE_PICKER_BACK));
        // The (short) casts restore negative screen coordinates that RunFacePicker packed into
        // 16-bit halves. For example, x = -10 travels as 0xFFF6 and comes back as -10.
        int x = (short)LOWORD(lParam);
        int y = (short)HIWORD(lParam);
        ::SetWindowPos(dialog, NULL, x, y, FACE_PICKER_WIDTH, FACE_PICKER_HEIGHT,
                       SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_DEFERERASE);
        return 1;
    }
    case WM_ERASEBKGND:
        if (state != NULL)
            EraseBackground(dialog, (HDC)wParam, state);
        // Returning 1 reports the background as erased, so the dialog's default erase does not
        // paint over it.
        return 1;
    case WM_PAINT:
        if (state == NULL)
            return 0;
        Paint(dialog, state);
        return 1;
    case WM_MOUSEMOVE: {
        int cell = HitTestPage((short)LOWORD(lParam), (short)HIWORD(lParam), state->page, g_faceImages.count);
        // Only a change of cell repaints. The dirty area is the old frame, the new frame or their
        // union, each grown one pixel; UnionRect with an empty rectangle yields the other one.
        if (cell != state->hovered) {
            state->previous = state->hovered;
            state->hovered = cell;
            RECT dirty = {0, 0, 0, 0};
            if (state->previous >= 0)
                dirty = FrameRect(state->previous);
            if (cell >= 0) {
                RECT rect = FrameRect(cell);
                ::UnionRect(&dirty, &dirty, &rect);
            }
            ::InvalidateRect(dialog, &dirty, FALSE);
        }
        // TME_LEAVE ends after one WM_MOUSELEAVE, so tracking is re-armed on every move.
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, dialog, 0};
        ::TrackMouseEvent(&track);
        return 1;
    }
    case WM_MOUSELEAVE:
        if (state->hovered >= 0) {
            state->previous = state->hovered;
            state->hovered = -1;
            RECT rect = FrameRect(state->previous);
            ::InvalidateRect(dialog, &rect, FALSE);
        }
        return 1;
    case WM_LBUTTONUP: {
        int x = (short)LOWORD(lParam);
        int y = (short)HIWORD(lParam);
        // Ends with the hovered face, which is -1 when the release falls on a cell past the last
        // picture. The ended flag keeps the dialog from ending twice.
        if (x >= FACE_GRID_LEFT && x < FACE_GRID_RIGHT && y >= FACE_GRID_TOP && y < FACE_GRID_BOTTOM && !state->ended) {
            state->ended = true;
            ::EndDialog(dialog, PickerResult(state));
        }
        return 1;
    }
    case WM_NCACTIVATE:
        if (!wParam) {
            if (state != NULL && !state->ended) {
                state->ended = true;
                ::EndDialog(dialog, PickerResult(state));
            }
            return 0;
        }
        return 1;
    case WM_SHOWWINDOW:
        // Holding the mouse, the picker sees a press anywhere else: a
        // press on the disabled owner, which the activation never leaves,
        // ends it too (and under Wine, without a window manager, a press
        // elsewhere moves no activation at all).
        if (wParam && state != NULL)
            ::SetCapture(dialog);
        return 0;
    case WM_COMMAND:
        // Esc (the dialog manager's cancel) ends it with nothing picked.
        if (LOWORD(wParam) == IDCANCEL && state != NULL && !state->ended) {
            state->ended = true;
            ::EndDialog(dialog, -1);
        }
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        RECT client;
        ::GetClientRect(dialog, &client);
        // Because the capture is set when the picker shows, presses anywhere arrive here in client
        // coordinates. A press outside the client area ends the picker with -1; a press inside
        // waits for its release.
        if (!::PtInRect(&client, at) && state != NULL && !state->ended) {
            state->ended = true;
            ::EndDialog(dialog, -1);
        }
        return 1;
    }
    case WM_TIMER:
        return 1;
    case WM_DESTROY:
        // Releases the capture taken in WM_SHOWWINDOW, but only if this dialog still holds it.
        if (::GetCapture() == dialog)
            ::ReleaseCapture();
        if (state != NULL) {
            if (state->background != NULL)
                ::DeleteObject(state->background);
            delete state;
            ::SetWindowLongPtrW(dialog, DWLP_USER, 0);
        }
        return 1;
    default:
        return 0;
    }
}

int RunFacePicker(HWND owner, int x, int y)
{
    // Without an instance in the table, the executable's own module is searched for the template.
    HINSTANCE instance = g_faceImages.instance != NULL ? g_faceImages.instance : ::GetModuleHandleW(NULL);
    // Each coordinate is cut to 16 bits and packed into the dialog's lParam; WM_INITDIALOG
    // sign-extends them back.
    LPARAM corner = (LPARAM)MAKELONG((WORD)(short)x, (WORD)(short)y);
    if (::FindResourceW(instance, MAKEINTRESOURCEW(IDD_FACE_PICKER), (LPCWSTR)RT_DIALOG) != NULL)
        return (int)::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_FACE_PICKER), owner, PickerProc, corner);
    // A pop-up without caption or controls, "宋体" 9 pt.
    CDialogTemplate layout(L"", WS_POPUP | DS_SETFONT, 0, 0, 200, 133, L"宋体", 9);
    // The built template's size of 200 x 133 dialog units does not last: WM_INITDIALOG resizes the
    // window to 300 x 200 pixels at the given corner.
    return (int)::DialogBoxIndirectParamW(instance, layout.Get(), owner, PickerProc, corner);
}
