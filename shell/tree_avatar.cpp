/*
 * tree_avatar.cpp - loading and scaling the contact tree's photos
 * (tree_avatar.h).
 */
#include "shell/tree_avatar.h"

#include <math.h>

#include <vector>

static uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

void TreeGrayPixels(uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        uint32_t p = pixels[i];
        uint32_t gray = (6 * Channel(p, 8) + 3 * Channel(p, 16) + Channel(p, 0)) / 10;
        pixels[i] = gray | (gray << 8) | (gray << 16);
    }
}

void TreeScaledSize(int width, int height, double factor, int* outWidth, int* outHeight)
{
    *outWidth = (int)(width * factor);
    *outHeight = (int)(height * factor);
}

// Source ranges [from, to] of each output column (or row) when shrinking.
static void BoxRanges(int sourceLength, int outLength, double step, std::vector<int>* from, std::vector<int>* to)
{
    int next = 0;
    for (int j = 0; j < outLength; j++) {
        int end = (int)((j + 0.5) * step) + 1;
        if (end > sourceLength - 1)
            end = sourceLength - 1;
        from->push_back(next);
        to->push_back(end);
        next = end + 1;
    }
}

static void Shrink(const uint32_t* src, int width, int height, double factor, uint32_t* dst, int outW, int outH)
{
    std::vector<int> x0, x1, y0, y1;
    BoxRanges(width, outW, 1.0 / factor, &x0, &x1);
    BoxRanges(height, outH, 1.0 / factor, &y0, &y1);
    for (int y = 0; y < outH; y++) {
        for (int x = 0; x < outW; x++) {
            uint32_t sum[3] = {0, 0, 0};
            uint32_t n = 0;
            for (int sy = y0[y]; sy <= y1[y]; sy++) {
                for (int sx = x0[x]; sx <= x1[x]; sx++) {
                    uint32_t p = src[(size_t)sy * width + sx];
                    sum[0] += Channel(p, 0);
                    sum[1] += Channel(p, 8);
                    sum[2] += Channel(p, 16);
                    n++;
                }
            }
            if (n > 0)
                dst[(size_t)y * outW + x] = (sum[0] / n) | ((sum[1] / n) << 8) | ((sum[2] / n) << 16);
        }
    }
}

static void Enlarge(const uint32_t* src, int width, int height, double factor, uint32_t* dst, int outW, int outH)
{
    double step = 1.0 / factor;
    for (int y = 0; y < outH; y++) {
        double sy = y * step;
        int iy = (int)sy;
        double fy = sy - iy;
        if (iy > height - 1)
            iy = height - 1;
        int below = iy + 1 < height ? iy + 1 : height - 1;
        for (int x = 0; x < outW; x++) {
            double sx = x * step;
            int ix = (int)sx;
            double fx = sx - ix;
            if (ix > width - 1)
                ix = width - 1;
            int right = ix + 1 < width ? ix + 1 : width - 1;
            uint32_t p = src[(size_t)iy * width + ix];
            uint32_t r = src[(size_t)iy * width + right];
            uint32_t b = src[(size_t)below * width + ix];
            uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                double cp = Channel(p, shift), cr = Channel(r, shift), cb = Channel(b, shift);
                double v = ((fx * cr + (1 - fx) * cp) + ((1 - fy) * cp + fy * cb)) * 0.5;
                out |= ((uint32_t)v & 0xFF) << shift;
            }
            dst[(size_t)y * outW + x] = out;
        }
    }
}

BOOL TreeScalePixels(const uint32_t* src, int width, int height, double factor, uint32_t* dst)
{
    if (factor <= 0 || width <= 0 || height <= 0 || src == NULL || dst == NULL)
        return FALSE;
    int outW, outH;
    TreeScaledSize(width, height, factor, &outW, &outH);
    if (factor == 1.0)
        memcpy(dst, src, (size_t)width * height * 4);
    else if (factor > 1.0)
        Enlarge(src, width, height, factor, dst, outW, outH);
    else
        Shrink(src, width, height, factor, dst, outW, outH);
    return TRUE;
}

// A new 32-bit DIB section holding pixels (width x height, top-down).
static BOOL MakeBitmap(CBitmap* bitmap, const uint32_t* pixels, int width, int height)
{
    void* bits = NULL;
    if (!bitmap->CreateDIB32(width, height, &bits) || bits == NULL)
        return FALSE;
    memcpy(bits, pixels, (size_t)width * height * 4);
    return TRUE;
}

BOOL TreeAvatarLoad(const wchar_t* path, TreeAvatar* avatar)
{
    CImage image;
    if (path == NULL || FAILED(image.Load(path)) || image.GetBits() == NULL)
        return FALSE;
    int width = image.GetWidth(), height = image.GetHeight();
    if (width <= 0 || height <= 0)
        return FALSE;
    // Over white: the image keeps premultiplied alpha.
    size_t count = (size_t)width * height;
    std::vector<uint32_t> source(count);
    const uint32_t* bits = (const uint32_t*)image.GetBits();
    for (size_t i = 0; i < count; i++) {
        uint32_t p = bits[i];
        uint32_t white = image.HasAlpha() ? 255 - Channel(p, 24) : 0;
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            uint32_t c = Channel(p, shift) + white;
            out |= (c > 255 ? 255 : c) << shift;
        }
        source[i] = out;
    }
    double factor = (double)TREE_AVATAR_SIZE / (width > height ? width : height);
    int outW, outH;
    TreeScaledSize(width, height, factor, &outW, &outH);
    if (outW <= 0 || outH <= 0)
        return FALSE;
    std::vector<uint32_t> colour((size_t)outW * outH, 0xFFFFFF), gray((size_t)outW * outH, 0xFFFFFF);
    TreeScalePixels(source.data(), width, height, factor, colour.data());
    TreeGrayPixels(source.data(), count);
    TreeScalePixels(source.data(), width, height, factor, gray.data());
    CBitmap colourBitmap, grayBitmap;
    if (!MakeBitmap(&colourBitmap, colour.data(), outW, outH) || !MakeBitmap(&grayBitmap, gray.data(), outW, outH))
        return FALSE;
    avatar->colour.Attach(colourBitmap.Detach());
    avatar->gray.Attach(grayBitmap.Detach());
    avatar->width = outW;
    avatar->height = outH;
    return TRUE;
}
