/*
 * image_processors.h - the pixel processors of CEnBitmap: CImageGrayer
 * (gray of the same size) and CImageResizer (scaled by a factor).
 * Processors are plain values made on the caller's stack.
 */
#ifndef VANTRI_UIKIT_IMAGE_PROCESSORS_H
#define VANTRI_UIKIT_IMAGE_PROCESSORS_H

#include "uikit/en_bitmap.h"

// Gray of one pixel: (6 x green + 3 x red + blue) / 10, integer arithmetic.
BYTE ImageGrayOf(RGBQUAD pixel);

// Same size; blue = green = red = gray, fourth byte 0.
class CImageGrayer : public C32BitImageProcessor {
public:
    BOOL ProcessPixels(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth,
                       int destHeight) override;
};

// Scales by factor: (width x factor, height x factor), each cut to an
// integer. Factor 1 copies; above 1 interpolates (the mean of a horizontal
// and a vertical linear interpolation); below 1 takes the mean of each
// output pixel's source box. A factor of 0 or less fails.
class CImageResizer : public C32BitImageProcessor {
public:
    explicit CImageResizer(double factor) : m_dFactor(factor), m_bEnlarging(factor > 1.0) {}
    CSize CalcDestSize(CSize size) override;
    BOOL ProcessPixels(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth,
                       int destHeight) override;

    double m_dFactor;
    BOOL m_bEnlarging;

private:
    void Enlarge(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth, int destHeight);
    void Shrink(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth, int destHeight);
};

#endif
