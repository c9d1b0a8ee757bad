/*
 * we_progress_ctrl.h - CWEProgressCtrl: a progress bar filled in the skin
 * colour under a white wash, painted through one off-screen bitmap, with a
 * one-pixel frame in 0xD6B479. The file-transfer panels' progress bars.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_WE_PROGRESS_CTRL_H
#define VANTRI_UIKIT_WE_PROGRESS_CTRL_H

#include "classlib/classlib.h"

#define WEPROGRESS_FRAME_COLOUR 0xD6B479

// The filled width of a bar width pixels wide: width x (pos - lower) /
// (upper - lower), 0 when the range is empty.
int WEProgressFilledWidth(int width, int lower, int upper, int pos);

class CWEProgressCtrl : public CProgressCtrl {
public:
    CWEProgressCtrl() {}

    // Set the range and position that the bar paints (and the control's own).
    void SetRange(int lower, int upper);
    int SetPos(int pos);

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnNcPaint();
    DECLARE_MESSAGE_MAP()
};

#endif
