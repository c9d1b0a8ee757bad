/*
 * Module-wide state of the smiley control (see blinkface_state.h).
 */
#include "smiley/blinkface_state.h"

#include "smiley/gdiplus_runtime.h"
#include "smiley/image_cache.h"
#include "smiley/image_prefetch.h"

BlinkfaceState g_blinkface;

int ReleaseSharedState()
{
    // Destroys the shared tooltip and forgets its owner. The cache is emptied before GDI+ stops
    // because cache entries dispose their strips through g_gdip while it is still loaded.
    if (g_blinkface.tooltip)
        DestroyWindow(g_blinkface.tooltip);
    g_blinkface.tooltip = NULL;
    g_blinkface.tooltipOwner = NULL;
    g_blinkface.frameTimers.clear();
    ImageCacheClear();
    ImagePrefetchStop();
    StopGdiplus();
    return 0;
}
