/*
 * gif_blocks.cpp - block classification, lengths and the frame walk of a
 * GIF file held in memory.
 */
#include "uikit/gif_blocks.h"

#include <cstring>

// Reads a little-endian 16-bit value: bytes 0x40, 0x01 give 320.
static int Read16(const BYTE* p) { return p[0] | (p[1] << 8); }

BOOL GifHasSignature(const BYTE* data, size_t size)
{
    return data != NULL && size >= 6 && (memcmp(data, "GIF87a", 6) == 0 || memcmp(data, "GIF89a", 6) == 0);
}

// When the packed byte's top bit is set, its low three bits n give 2^(n+1) entries of 3 bytes
// each; a low value of 7 gives 768 bytes. Otherwise there is no table.
static size_t ColourTableBytes(BYTE packed) { return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0; }

BOOL GifReadScreen(const BYTE* data, size_t size, GifScreen* screen)
{
    if (!GifHasSignature(data, size) || size < 13)
        return FALSE;
    BYTE packed = data[10];
    size_t table = ColourTableBytes(packed);
    // The whole global table must lie inside the data before anything is filled in, so a failed
    // read leaves screen untouched.
    if (13 + table > size)
        return FALSE;
    screen->width = Read16(data + 6);
    screen->height = Read16(data + 8);
    screen->colourTableSize = (int)table;
    screen->hasBackground = table > 0;
    screen->background = 0xFFFFFF;
    if (table > 0) {
        // Byte 11 is the background colour index. Its entry is used only when it lies inside the
        // table; for example, index 5 needs 18 bytes. Otherwise white stays.
        const BYTE* entry = data + 13 + 3 * (size_t)data[11];
        if (3 * (size_t)data[11] + 3 <= table)
            screen->background = RGB(entry[0], entry[1], entry[2]);
    }
    screen->firstBlock = 13 + table;
    return TRUE;
}

GifBlockKind GifClassifyBlock(const BYTE* data, size_t size, size_t pos)
{
    if (pos >= size)
        return GIF_BLOCK_UNKNOWN;
    switch (data[pos]) {
    case 0x2C: return GIF_BLOCK_IMAGE;
    case 0x3B: return GIF_BLOCK_TRAILER;
    case 0x21:
        if (pos + 1 >= size)
            return GIF_BLOCK_UNKNOWN;
        switch (data[pos + 1]) {
        case 0x01: return GIF_BLOCK_PLAIN_TEXT;
        case 0xF9: return GIF_BLOCK_CONTROL;
        case 0xFE: return GIF_BLOCK_COMMENT;
        case 0xFF: return GIF_BLOCK_APPLICATION;
        default: return GIF_BLOCK_UNKNOWN;
        }
    default: return GIF_BLOCK_UNKNOWN;
    }
}

// Bytes of the data sub-blocks at pos with their zero terminator; 0 when
// they run past the end.
static size_t SubBlocksLength(const BYTE* data, size_t size, size_t pos)
{
    // Each sub-block is a length byte n followed by n data bytes. For bytes 3 a b c 0, the walk
    // steps from 0 to 4, meets the zero and gives 5. A real result is at least 1, so 0 is free to
    // mean failure.
    size_t at = pos;
    while (at < size) {
        BYTE n = data[at];
        if (n == 0)
            return at + 1 - pos;
        at += (size_t)n + 1;
    }
    return 0;
}

size_t GifBlockLength(const BYTE* data, size_t size, size_t pos)
{
    size_t head = 0;
    size_t sub = 0;
    switch (GifClassifyBlock(data, size, pos)) {
    // Header sizes run up to the first sub-block: introducer and label, then, for application and
    // plain text, the fixed size byte and its bytes. An image adds its local colour table and one
    // more byte before its data.
    case GIF_BLOCK_APPLICATION: head = 14; break;
    case GIF_BLOCK_COMMENT: head = 2; break;
    // The control extension has a fixed size of 8 bytes including its terminator, so no sub-block
    // walk is needed.
    case GIF_BLOCK_CONTROL: return pos + 8 <= size ? 8 : 0;
    case GIF_BLOCK_PLAIN_TEXT: head = 15; break;
    case GIF_BLOCK_IMAGE:
        if (pos + 10 > size)
            return 0;
        head = 10 + ColourTableBytes(data[pos + 9]) + 1;
        break;
    case GIF_BLOCK_TRAILER: return 1;
    default: return 0;
    }
    if (pos + head > size)
        return 0;
    sub = SubBlocksLength(data, size, pos + head);
    return sub == 0 ? 0 : head + sub;
}

BOOL GifNextFrame(const BYTE* data, size_t size, size_t* pos, GifFrameSpan* span)
{
    size_t at = *pos;
    size_t start = 0;
    BOOL started = FALSE;
    int delay = -1;
    int disposal = 0;
    // The loop runs over extensions until an image or plain-text block ends the frame. *pos is
    // written only on success, so a failure leaves it as it was.
    for (;;) {
        GifBlockKind kind = GifClassifyBlock(data, size, at);
        size_t length = GifBlockLength(data, size, at);
        if (length == 0 || kind == GIF_BLOCK_TRAILER || kind == GIF_BLOCK_UNKNOWN)
            return FALSE;
        if (kind == GIF_BLOCK_CONTROL) {
            // The control extension nearest the image is the one that applies.
            if (!started)
                start = at;
            started = TRUE;
            // The delay comes from bytes 4 and 5, and the disposal from bits 2 to 4 of byte 3. A
            // later control extension overwrites these values but not start.
            delay = Read16(data + at + 4);
            disposal = (data[at + 3] >> 2) & 7;
        } else if (kind == GIF_BLOCK_IMAGE || kind == GIF_BLOCK_PLAIN_TEXT) {
            if (!started)
                start = at;
            if (span != NULL) {
                span->start = start;
                span->end = at + length;
                span->delay = delay;
                span->disposal = disposal;
                span->left = span->top = span->width = span->height = 0;
                if (kind == GIF_BLOCK_IMAGE) {
                    span->left = Read16(data + at + 1);
                    span->top = Read16(data + at + 3);
                    span->width = Read16(data + at + 5);
                    span->height = Read16(data + at + 7);
                }
            }
            *pos = at + length;
            return TRUE;
        }
        // Application and comment extensions: skipped (collected inside a
        // frame once its control extension started it).
        at += length;
    }
}
