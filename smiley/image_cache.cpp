/*
 * Image cache and frame-strip loader (see image_cache.h).
 */
#include "smiley/image_cache.h"

#include <climits>
#include <vector>

#include "smiley/blinkface_state.h"
#include "smiley/image_prefetch.h"

// GDI+'s time dimension of animated images, {6AEDBD6D-3FB5-418A-83A6-7F45229DC872}.
static const GUID FRAME_DIMENSION_TIME = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
// GDI+'s frame-delay property tag; its values are in hundredths of a second.
static const PROPID PROPERTY_FRAME_DELAY = 0x5100;
// Gamma applied to frames drawn smaller than their natural size.
static const Gdiplus::REAL SHRINK_GAMMA = 1.2f;

ImageItem::ImageItem()
    : m_height(0), m_strip(NULL), m_refCount(0), m_delays(NULL), m_frameCount(0), m_prefetched(false)
{
    m_frameSize.cx = 0;
    m_frameSize.cy = 0;
}

ImageItem::~ImageItem()
{
    // A prefetched entry's strip and delay table belong to the prefetcher and are not freed here.
    // An own strip is disposed only while GDI+ is still loaded.
    if (m_prefetched)
        return;
    if (m_strip && !GdiplusUnavailable())
        g_gdip.GdipDisposeImage(m_strip);
    delete[] m_delays;
}

bool ImageItem::Matches(const wchar_t* name, int height) const
{
    // An entry that never loaded holds nothing to share.
    return m_strip && height == m_height && _wcsicmp(m_name.c_str(), name ? name : L"") == 0;
}

ImageStrip ImageItem::Load(const wchar_t* name, int height)
{
    // A matching entry adds a reference and returns the strip it already holds. An entry that
    // holds a different strip answers NULL. An empty entry first takes frames the prefetcher
    // decoded; otherwise it decodes the file itself. On failure the entry stays empty, so it never
    // matches and a later Load can try again.
    if (Matches(name, height)) {
        m_refCount++;
        return m_strip;
    }
    if (m_strip)
        return NULL;  // entries are loaded once
    ImageStrip strip = NULL;
    const int* shared = NULL;
    if (ImagePrefetchTake(name, height, &strip, &m_frameCount, &m_frameSize, &shared)) {
        m_prefetched = true;
        m_delays = shared;
    } else {
        // Only the height limits the fit: width 0 leaves it free, and height 0 keeps the natural
        // size.
        SIZE requested = {0, height};
        SIZE natural;
        int* delays = NULL;
        if (!LoadImageStrip(name, requested, &strip, &m_frameCount, &m_frameSize, &delays, &natural))
            return NULL;
        m_delays = delays;
    }
    m_strip = strip;
    m_name = name;
    m_height = height;
    m_refCount = 1;
    return m_strip;
}

bool ImageItem::Release()
{
    // True when no reference remains. The entry is not deleted here; the cache sweep removes it
    // later.
    m_refCount--;
    return m_refCount < 1;
}

float FitScale(SIZE requested, SIZE natural, SIZE* fitted)
{
    // The scale as the fraction num / den of the side that limits it, and
    // the fitted size from it in integers: in floating point, the 32-bit
    // build's excess precision made 24 x (20 / 24) come out below 20.
    long long num = 1, den = 1;
    // Example: requested 0x20 and natural 24x24 fit by height, so num is 20, den is 24 and fitted
    // is 24*20/24 = 20 by 20. Requested 40x20 and natural 80x20 fit by width (40*20 < 20*80), so
    // num is 40, den is 80 and fitted is 40x10. With no usable limit the scale stays 1/1.
    bool byWidth = requested.cx > 0 && natural.cx > 0, byHeight = requested.cy > 0 && natural.cy > 0;
    if (byWidth && byHeight)
        byWidth = (long long)requested.cx * natural.cy < (long long)requested.cy * natural.cx;
    if (byWidth) {
        num = requested.cx;
        den = natural.cx;
    } else if (byHeight) {
        num = requested.cy;
        den = natural.cy;
    }
    if (fitted) {
        fitted->cx = (LONG)(natural.cx * num / den);
        fitted->cy = (LONG)(natural.cy * num / den);
    }
    return (float)num / (float)den;
}

// Reads the frame delays (hundredths of a second each) into a new ms table.
static int* ReadFrameDelays(Gdiplus::GpImage* image, int count)
{
    // The table has count entries in ms. When the property is missing or cannot be read, every
    // frame gets the minimum delay.
    int* delays = new (std::nothrow) int[count];
    if (!delays)
        return NULL;
    UINT size = 0;
    Gdiplus::PropertyItem* item = NULL;
    std::vector<BYTE> buffer;
    if (g_gdip.GdipGetPropertyItemSize(image, PROPERTY_FRAME_DELAY, &size) == Gdiplus::Ok &&
        size >= sizeof(Gdiplus::PropertyItem)) {
        buffer.resize(size);
        item = (Gdiplus::PropertyItem*)&buffer[0];
        if (g_gdip.GdipGetPropertyItem(image, PROPERTY_FRAME_DELAY, size, item) != Gdiplus::Ok || !item->value)
            item = NULL;
    }
    // Frames beyond the property's LONG entries count as 0. Each value is raised to the minimum
    // and then multiplied by 10, so a raw 5 becomes 50 ms when that is above the minimum.
    int known = item ? (int)(item->length / sizeof(LONG)) : 0;
    for (int i = 0; i < count; i++) {
        LONG value = i < known ? ((const LONG*)item->value)[i] : 0;
        if (value < IMAGE_MIN_FRAME_DELAY / 10)
            value = IMAGE_MIN_FRAME_DELAY / 10;
        delays[i] = (int)value * 10;
    }
    return delays;
}

bool LoadImageStrip(const wchar_t* fileName, SIZE requested, ImageStrip* strip, int* frameCount, SIZE* frameSize,
                    int** delays, SIZE* natural)
{
    *strip = NULL;
    *delays = NULL;
    if (GdiplusUnavailable() || !fileName || !fileName[0])
        return false;

    Gdiplus::GpBitmap* image = NULL;
    if (g_gdip.GdipCreateBitmapFromFile(fileName, &image) != Gdiplus::Ok || !image)
        return false;
    bool ok = false;
    Gdiplus::GpBitmap* result = NULL;
    Gdiplus::GpGraphics* graphics = NULL;
    Gdiplus::GpImageAttributes* attributes = NULL;
    int* table = NULL;
    UINT width = 0, height = 0, count = 0;
    SIZE size, fitted;
    float s;

    if (g_gdip.GdipGetImageWidth(image, &width) != Gdiplus::Ok ||
        g_gdip.GdipGetImageHeight(image, &height) != Gdiplus::Ok || width == 0 || height == 0 || width > INT_MAX ||
        height > INT_MAX)
        goto done;
    // When the frame count cannot be read, the image is treated as a still.
    if (g_gdip.GdipImageGetFrameCount(image, &FRAME_DIMENSION_TIME, &count) != Gdiplus::Ok || count == 0)
        count = 1;
    size.cx = (LONG)width;
    size.cy = (LONG)height;
    s = FitScale(requested, size, &fitted);
    // GDI+ keeps a bitmap's row stride and byte size in INT.
    if (fitted.cx <= 0 || fitted.cy <= 0 || (long long)fitted.cx * count * 4 * fitted.cy > INT_MAX)
        goto done;

    if (g_gdip.GdipCreateBitmapFromScan0(fitted.cx * (INT)count, fitted.cy, 0, PixelFormat32bppARGB, NULL, &result) !=
            Gdiplus::Ok ||
        g_gdip.GdipGetImageGraphicsContext(result, &graphics) != Gdiplus::Ok ||
        g_gdip.GdipCreateImageAttributes(&attributes) != Gdiplus::Ok)
        goto done;
    // High-quality interpolation is set only when the image is scaled, and the gamma only when it
    // is shrunk.
    if (s != 1.0f) {
        g_gdip.GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
        g_gdip.GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHighQuality);
        if (s < 1.0f)
            g_gdip.GdipSetImageAttributesGamma(attributes, Gdiplus::ColorAdjustTypeBitmap, TRUE, SHRINK_GAMMA);
    }
    // Starting from fully transparent black keeps the strip transparent wherever a frame's pixels
    // are transparent.
    g_gdip.GdipGraphicsClear(graphics, 0);

    if (count == 1) {
        if (g_gdip.GdipDrawImageRectRectI(graphics, image, 0, 0, fitted.cx, fitted.cy, 0, 0, size.cx, size.cy,
                                          Gdiplus::UnitPixel, attributes, NULL, NULL) != Gdiplus::Ok)
            goto done;
    } else {
        table = ReadFrameDelays(image, (int)count);
        if (!table)
            goto done;
        for (UINT i = 0; i < count; i++) {
            if (g_gdip.GdipImageSelectActiveFrame(image, &FRAME_DIMENSION_TIME, i) != Gdiplus::Ok)
                goto done;
            // Frame i starts at x = i * fitted.cx, so with 20-pixel frames frame 3 starts at 60.
            INT left = (INT)i * fitted.cx;
            Gdiplus::GpStatus status;
            // Frames at scale 1 or larger are drawn without attributes, so no gamma reaches them.
            if (s >= 1.0f) {
                status = g_gdip.GdipDrawImageRectRectI(graphics, image, left, 0, fitted.cx, fitted.cy, 0, 0, size.cx,
                                                       size.cy, Gdiplus::UnitPixel, NULL, NULL, NULL);
            } else {
                // Shrinking goes through a copy of the frame so the gamma applies
                // to this frame alone.
                Gdiplus::GpBitmap* frame = NULL;
                Gdiplus::GpGraphics* frameGraphics = NULL;
                status = g_gdip.GdipCreateBitmapFromScan0(size.cx, size.cy, 0, PixelFormat32bppARGB, NULL, &frame);
                if (status == Gdiplus::Ok)
                    status = g_gdip.GdipGetImageGraphicsContext(frame, &frameGraphics);
                if (status == Gdiplus::Ok)
                    status = g_gdip.GdipDrawImageRectRectI(frameGraphics, image, 0, 0, size.cx, size.cy, 0, 0, size.cx,
                                                           size.cy, Gdiplus::UnitPixel, NULL, NULL, NULL);
                if (status == Gdiplus::Ok)
                    status =
                        g_gdip.GdipDrawImageRectRectI(graphics, frame, left, 0, fitted.cx, fitted.cy, 0, 0, size.cx,
                                                      size.cy, Gdiplus::UnitPixel, attributes, NULL, NULL);
                if (frameGraphics)
                    g_gdip.GdipDeleteGraphics(frameGraphics);
                if (frame)
                    g_gdip.GdipDisposeImage(frame);
            }
            if (status != Gdiplus::Ok)
                goto done;
        }
    }
    ok = true;

done:
    // The source image is always disposed. On failure the partly drawn strip and the delay table
    // are freed as well.
    if (attributes)
        g_gdip.GdipDisposeImageAttributes(attributes);
    if (graphics)
        g_gdip.GdipDeleteGraphics(graphics);
    g_gdip.GdipDisposeImage(image);
    if (!ok) {
        if (result)
            g_gdip.GdipDisposeImage(result);
        delete[] table;
        return false;
    }
    *strip = result;
    *delays = table;
    *frameCount = (int)count;
    *frameSize = fitted;
    *natural = size;
    return true;
}

ImageItem* ImageCacheFind(const wchar_t* name, int height)
{
    std::vector<ImageItem*>& cache = g_blinkface.imageCache;
    // The first loaded entry for the name and height is returned; otherwise a new empty entry is
    // appended for Load to fill. Such an entry keeps a reference count of 0 if it never loads, so
    // a sweep removes it.
    for (size_t i = 0; i < cache.size(); i++) {
        if (cache[i]->Matches(name, height))
            return cache[i];
    }
    ImageItem* item = new ImageItem();
    cache.push_back(item);
    return item;
}

void ImageCacheReleaseStrip(ImageStrip strip)
{
    if (!strip)
        return;
    std::vector<ImageItem*>& cache = g_blinkface.imageCache;
    for (size_t i = 0; i < cache.size(); i++) {
        // An entry whose last reference goes stays in the cache until the sweep, so a strip asked
        // for again within IMAGE_CACHE_SWEEP_DELAY is reused without decoding. Only one sweep
        // thread timer is pending at a time. A strip that no entry holds is ignored.
        if (!cache[i]->IsImage(strip))
            continue;
        if (cache[i]->Release() && !g_blinkface.sweepTimer)
            g_blinkface.sweepTimer = SetTimer(NULL, 0, IMAGE_CACHE_SWEEP_DELAY, CacheSweepTimerProc);
        return;
    }
}

void CALLBACK CacheSweepTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    // The sweep fires once: it kills its own timer and clears the pending id. It then deletes the
    // entries that have no references and compacts the rest, keeping their creation order.
    KillTimer(NULL, id);
    if (g_blinkface.sweepTimer == id)
        g_blinkface.sweepTimer = 0;
    std::vector<ImageItem*>& cache = g_blinkface.imageCache;
    size_t kept = 0;
    for (size_t i = 0; i < cache.size(); i++) {
        if (cache[i]->GetRefCount() < 1)
            delete cache[i];
        else
            cache[kept++] = cache[i];
    }
    cache.resize(kept);
}

void ImageCacheClear()
{
    // Deletes every entry whatever its reference count, leaving any strips that controls still
    // hold dangling.
    std::vector<ImageItem*>& cache = g_blinkface.imageCache;
    for (size_t i = 0; i < cache.size(); i++)
        delete cache[i];
    cache.clear();
}
