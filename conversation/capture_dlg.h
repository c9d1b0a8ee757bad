/*
 * capture_dlg.h - CCaptureDlg, the full-screen screen-capture dialog.
 *
 * DoModal freezes the screen, dims it and lets the user drag out a selection
 * (movable, resizable by eight handles), annotate inside it (line, freehand
 * pen, rectangle, ellipse; 16 colours, widths 1, 2 and 5) and end it: finish
 * (button 16600 or a double click) writes the selection to "Capture.bmp" in
 * the skin's "CatchScreen" folder, sets g_clientContext->captureTaken and
 * returns IDOK; save (16500) writes it to a file the user chooses and returns
 * IDOK with captureTaken clear; exit, Escape, or a right click without a
 * selection return IDCANCEL. UI thread only; needs g_clientContext.
 */
#ifndef VANTRI_CONVERSATION_CAPTURE_DLG_H
#define VANTRI_CONVERSATION_CAPTURE_DLG_H

#include <windows.h>
#include <atomic>

#include "classlib/classlib.h"
#include "uikit/skin_btn.h"

// Command ids of the capture tool bar and colour bar.
enum {
    IDC_CAPTURE_COLOUR_PREVIEW = 10026,
    IDC_CAPTURE_TOOLBAR_FRAME = 10027,
    IDC_CAPTURE_COLOURBAR_FRAME = 10028,
    IDC_CAPTURE_PEN = 16000,
    IDC_CAPTURE_RECTANGLE = 16100,
    IDC_CAPTURE_ELLIPSE = 16200,
    IDC_CAPTURE_SAVE = 16500,
    IDC_CAPTURE_FINISH = 16600,
    IDC_CAPTURE_LINE = 16700,
    IDC_CAPTURE_COLOUR_FIRST = 16800, // 16 colours, ids 100 apart, up to 18300
    IDC_CAPTURE_WIDTH_1 = 18400,
    IDC_CAPTURE_WIDTH_2 = 18500,
    IDC_CAPTURE_WIDTH_5 = 18600
};

// Tool kinds.
enum { CAPTURE_TOOL_LINE = 0, CAPTURE_TOOL_PEN = 1, CAPTURE_TOOL_RECTANGLE = 2, CAPTURE_TOOL_ELLIPSE = 3 };

// COLORREF of colour button index 0..15 (ids IDC_CAPTURE_COLOUR_FIRST + 100 * index).
COLORREF CaptureColourOf(int index);

// The capture file: "Capture.bmp" in the skin's "CatchScreen" folder,
// overwritten by every finished capture.
CString CaptureFilePath();

class CCaptureDlg : public CDialog {
public:
    explicit CCaptureDlg(CWnd* parent = NULL);
    ~CCaptureDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // TRUE once the first paint dimmed the frozen screen (mouse presses count
    // only after it). Safe to read from any thread.
    BOOL HasPainted() const { return m_painted.load(); }
    // Runs the capture DPI aware where the thread can be (capture_dpi.h).
    INT_PTR DoModal() override;

    // Read on the dialog's thread (or after DoModal returned).
    CRect GetSelection() const { return m_selection; }
    int GetSelectionState() const { return m_selectState; }
    int GetPenWidth() const { return m_penWidth; }
    COLORREF GetPenColour() const { return m_penColour; }
    int GetToolKind() const { return m_toolKind; }
    BOOL IsAnnotating() const { return m_annotating; }
    BOOL IsWidthButtonPressed(UINT id);

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc) { (void)dc; return TRUE; }
    HCURSOR OnQueryDragIcon() { return m_cursor; }
    void OnRButtonUp(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnDestroy();
    void OnTool(UINT id);
    void OnColour(UINT id);
    void OnWidth(UINT id);
    void OnSave();
    void OnFinish();
    DECLARE_MESSAGE_MAP()

private:
    BOOL GrabScreen();
    BOOL CreateBars();
    void DimCanvas();
    void RedrawSelection();
    void DrawSelectionFrame();
    void LayoutBars();
    void ShowColourBar();
    void HideBars();
    void PaintColourPreview();
    void CopyCanvasToWindow(const RECT* area);
    void DrawShape(HDC dc, POINT start, POINT end, BOOL square);
    BOOL SelectionBitmap(CBitmap* out);
    HCURSOR Cursor(UINT id);
    HCURSOR CursorForHit(int hit);
    void Fail(const wchar_t* text);

    static DLGTEMPLATE* Template();

    ULONG_PTR m_gdiplusToken = 0;
    SIZE m_screen = {0, 0};       // the primary monitor, in the capture's pixels
    SIZE m_desktop = {0, 0};      // the desktop window's rectangle
    CDC m_cleanDC, m_canvasDC;    // the frozen screen and the shown, annotated picture
    CBitmap m_clean, m_canvas;
    HBITMAP m_oldClean = NULL, m_oldCanvas = NULL;
    std::atomic<bool> m_painted{false};
    BOOL m_buttonHeld = FALSE;
    CPoint m_press, m_last;
    int m_selectState = 0;
    CRect m_selection;
    HCURSOR m_cursor = NULL;
    BOOL m_annotating = FALSE;
    BOOL m_pressedInSelection = FALSE;
    int m_toolKind = CAPTURE_TOOL_LINE;
    BOOL m_freehand = FALSE;
    CPoint m_shapeStart, m_shapeCurrent;
    int m_penStyle = PS_SOLID;
    int m_penWidth = 1;
    COLORREF m_penColour = 255;
    int m_barLeft = 0, m_barTop = 0, m_colourOffset = 31;
    HBITMAP m_toolBarBack = NULL, m_colourBarBack = NULL;
    CSkinBtn m_buttons[26];
    CToolTipCtrl m_tip;
};

#endif
