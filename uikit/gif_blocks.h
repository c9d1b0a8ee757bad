/*
 * gif_blocks.h - walking the blocks of a GIF file in memory, for CPictureEx,
 * which splits an animated GIF into one small standalone GIF per frame.
 *
 * Every function reads only inside [data, data + size): a block whose end
 * would lie beyond the data counts as malformed and ends the walk. Plain
 * functions over a caller's buffer; no allocation, any thread.
 */
#ifndef VANTRI_UIKIT_GIF_BLOCKS_H
#define VANTRI_UIKIT_GIF_BLOCKS_H

#include <windows.h>

#include <cstddef>

enum GifBlockKind {
    GIF_BLOCK_PLAIN_TEXT,  // "!" 0x01
    GIF_BLOCK_CONTROL,     // "!" 0xF9, graphic control extension
    GIF_BLOCK_COMMENT,     // "!" 0xFE
    GIF_BLOCK_APPLICATION, // "!" 0xFF
    GIF_BLOCK_IMAGE,       // ","
    GIF_BLOCK_TRAILER,     // ";"
    GIF_BLOCK_UNKNOWN,
};

// The logical screen of a GIF and where its blocks start.
struct GifScreen {
    int width;
    int height;
    int colourTableSize; // bytes of the global colour table, 0 without one
    BOOL hasBackground;  // a global table holds the background entry
    COLORREF background; // that entry, when hasBackground
    size_t firstBlock;   // 13 + colourTableSize
};

// One frame as found in the file: the byte range from its first block (its
// graphic control extension, or the image itself) through the end of its
// image, and what the frame's blocks say.
struct GifFrameSpan {
    size_t start;
    size_t end;   // one past the image block
    int delay;    // hundredths of a second; -1 without a control extension
    int disposal; // 0 without a control extension
    int left, top, width, height;
};

// TRUE when data starts with "GIF87a" or "GIF89a".
BOOL GifHasSignature(const BYTE* data, size_t size);
// Reads the header and the logical screen descriptor; FALSE when the data
// has no signature or is too short for them and the global colour table.
BOOL GifReadScreen(const BYTE* data, size_t size, GifScreen* screen);
// The kind of the block at pos (GIF_BLOCK_UNKNOWN at or past the end).
GifBlockKind GifClassifyBlock(const BYTE* data, size_t size, size_t pos);
// The length of the block at pos with its data sub-blocks; 0 when it is
// malformed, unknown or runs past the end.
size_t GifBlockLength(const BYTE* data, size_t size, size_t pos);
// Walks one frame from *pos (extensions before it included) and fills span
// (may be NULL); *pos moves past the frame. FALSE at the trailer, at an
// unknown or malformed block, or when the frame has no image; *pos is then
// unchanged.
BOOL GifNextFrame(const BYTE* data, size_t size, size_t* pos, GifFrameSpan* span);

#endif
