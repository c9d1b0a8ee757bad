/*
 * Decoding pictures before a smiley shows them. Files named in advance
 * (IBlinkfacePrefetch) are decoded into frame strips (LoadImageStrip) on one
 * background thread of the module, so that a face's first showing costs what
 * a known one does instead of a decode on the UI thread. The image cache
 * takes a prepared strip when it loads that (file, height), waiting for a
 * decode in progress; a file nobody named is decoded by the cache as before.
 * Each prepared strip is decoded once for the process and stays the table's:
 * cache entries share it and the sweep leaves it; it goes with the last
 * control (ImagePrefetchStop, before GDI+ ends).
 * Threads: Queue, Take and Stop on the controls' thread; the worker decodes.
 */
#ifndef VT_SMILEY_IMAGE_PREFETCH_H
#define VT_SMILEY_IMAGE_PREFETCH_H

#include "smiley/image_cache.h"

// Queues count files at height (0: natural size, as LoadFromFileSized) for
// the worker, which starts on first use at below-normal priority. Files
// already queued or prepared (names compared ignoring case) are skipped.
// Returns the number queued; -1 when GDI+ is unavailable or the worker could
// not start (nothing queued then).
int ImagePrefetchQueue(const wchar_t* const* files, int count, int height);

// The prepared strip of (name, height). A file the worker is decoding is
// waited for; one still waiting in the queue is decoded here at once (and
// dropped from the worker's queue). Fills the strip, frame count, frame size
// and delay table (NULL for one frame), all still the table's, and returns
// true; false when the file was never queued or does not decode.
bool ImagePrefetchTake(const wchar_t* name, int height, ImageStrip* strip, int* frameCount, SIZE* frameSize,
                       const int** delays);

// Number of files queued or prepared (for tests).
int ImagePrefetchCount();

// Number of files not decoded yet: waiting in the queue or being decoded.
int ImagePrefetchPending();

// Ends the worker (a decode in progress is finished first) and disposes
// every prepared strip; later queues start a new worker.
void ImagePrefetchStop();

#endif
