/*
 * image_processors.cpp - gray and resize processors over 32-bit pixels.
 */
#include "uikit/image_processors.h"

#include <cstring>

// Converts 32-bit pixel buffers for CEnBitmap's processors. ImageGrayOf weighs green 6, red 3 and
// blue 1 out of 10, so white (255, 255, 255) gives 2550 / 10 = 255. CImageGrayer writes that gray
// into every colour channel. CImageResizer sizes its output by truncating width and height times
// its factor, and its ProcessPixels picks the path: fail, copy, or m_bEnlarging (fixed at
// construction) choosing Enlarge or Shrink. Both processors index dest as a packed row-major array
// of destWidth pixels per row.
BYTE ImageGrayOf(RGBQUAD pixel) { return (BYTE)((6 * pixel.rgbGreen + 3 * pixel.rgbRed + pixel.rgbBlue) / 10); }

BOOL CImageGrayer::ProcessPixels(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth,
                                 int destHeight)
{
    (void)destWidth;
    (void)destHeight;
    // The destination size is ignored: srcWidth x srcHeight pixels are written, so dest must hold
    // at least the source's pixel count.
    int count = srcWidth * srcHeight;
    for (int i = 0; i < count; i++) {
        BYTE gray = ImageGrayOf(src[i]);
        dest[i].rgbBlue = dest[i].rgbGreen = dest[i].rgbRed = gray;
        dest[i].rgbReserved = 0;
    }
    return TRUE;
}

// Truncates toward zero; a 640 x 480 image at 27 / 640 gives 27 x 20, since 480 x 0.0421875 =
// 20.25.
CSize CImageResizer::CalcDestSize(CSize size) { return CSize((int)(size.cx * m_dFactor), (int)(size.cy * m_dFactor)); }

BOOL CImageResizer::ProcessPixels(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth,
                                  int destHeight)
{
    if (m_dFactor <= 0.0)
        return FALSE;
    if (m_dFactor == 1.0) {
        // The copy runs before the empty-size check and moves 4 bytes per pixel, so dest must be
        // the source's size.
        memcpy(dest, src, (size_t)srcWidth * srcHeight * 4);
        return TRUE;
    }
    if (srcWidth <= 0 || srcHeight <= 0)
        return TRUE;
    if (m_bEnlarging)
        Enlarge(src, srcWidth, srcHeight, dest, destWidth, destHeight);
    else
        Shrink(src, srcWidth, srcHeight, dest, destWidth, destHeight);
    return TRUE;
}

static int ClampIndex(int i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }

void CImageResizer::Enlarge(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth,
                            int destHeight)
{
    // step is the source distance between output pixels; at factor 2 it is 0.5, so output x = 3
    // samples source 1.5, giving ix 1 and fx 0.5.
    double step = 1.0 / m_dFactor;
    double sy = 0.0;
    for (int y = 0; y < destHeight; y++, sy += step) {
        int iy = (int)sy;
        double fy = sy - iy;
        // Clamping keeps drift of the summed step inside the image; the neighbour below repeats
        // the last row at the bottom edge.
        iy = ClampIndex(iy, srcHeight);
        int below = iy + 1 < srcHeight ? iy + 1 : srcHeight - 1;
        double sx = 0.0;
        for (int x = 0; x < destWidth; x++, sx += step) {
            int ix = (int)sx;
            double fx = sx - ix;
            ix = ClampIndex(ix, srcWidth);
            // At the right edge the neighbour is the pixel itself, so the horizontal blend there
            // returns p.
            int right = ix + 1 < srcWidth ? ix + 1 : srcWidth - 1;
            const BYTE* p = (const BYTE*)&src[iy * srcWidth + ix];
            const BYTE* r = (const BYTE*)&src[iy * srcWidth + right];
            const BYTE* b = (const BYTE*)&src[below * srcWidth + ix];
            BYTE* out = (BYTE*)&dest[y * destWidth + x];
            for (int c = 0; c < 3; c++)
                out[c] = (BYTE)(((fx * r[c] + (1.0 - fx) * p[c]) + ((1.0 - fy) * p[c] + fy * b[c])) * 0.5);
            out[3] = 0;
        }
    }
}

// The last source index of output index j's box: min(size - 1, (j + 0.5) x step).
static int BoxEnd(int j, double step, int size)
{
    // Example: factor 0.5 gives step 2, so j = 0 ends at (int)1.0 = 1 and j = 1 at (int)3.0 = 3;
    // the boxes are columns 0-1 and 2-3.
    int end = (int)((j + 0.5) * step);
    return end < size - 1 ? end : size - 1;
}

void CImageResizer::Shrink(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth,
                           int destHeight)
{
    double step = 1.0 / m_dFactor;
    int top = 0;
    for (int y = 0; y < destHeight; y++) {
        // Boxes are contiguous: each begins one past the previous box's end (top and left), so
        // each source row and column up to the last end is summed once.
        int bottom = BoxEnd(y, step, srcHeight);
        int left = 0;
        for (int x = 0; x < destWidth; x++) {
            int right = BoxEnd(x, step, srcWidth);
            unsigned sum[3] = {0, 0, 0};
            unsigned count = 0;
            for (int sy = top; sy <= bottom; sy++) {
                for (int sx = left; sx <= right; sx++) {
                    const BYTE* p = (const BYTE*)&src[sy * srcWidth + sx];
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    count++;
                }
            }
            // A box that starts past its clamped end sums nothing; that output pixel keeps what
            // dest already held, and only the three colour bytes are ever written.
            if (count > 0) {
                BYTE* out = (BYTE*)&dest[y * destWidth + x];
                for (int c = 0; c < 3; c++)
                    out[c] = (BYTE)(sum[c] / count);
            }
            left = right + 1;
        }
        top = bottom + 1;
    }
}
