/*
 * tree_avatar.h - contact photos as the contact tree draws them: loaded over
 * white, scaled so that the longer side is 27 pixels, kept in colour and
 * grayed. The tree keeps one TreeAvatar per picture file, shared by every
 * row that shows it, so a directory of thousands of users holds a handful of
 * bitmaps. The pixel steps are plain functions on 32-bit top-down buffers
 * (blue, green, red, fourth byte). UI thread only.
 */
#ifndef VANTRI_SHELL_TREE_AVATAR_H
#define VANTRI_SHELL_TREE_AVATAR_H

#include <stdint.h>

#include "classlib/classlib.h"

#define TREE_AVATAR_SIZE 27

struct TreeAvatar {
    CBitmap colour; // owned; the photo scaled
    CBitmap gray;   // owned; the photo grayed, then scaled
    int width = 0;
    int height = 0;
};

// Loads a picture file (PNG, JPEG, GIF, BMP) over a white background into
// avatar. FALSE when the file is missing or cannot be read; avatar is then
// left as it was.
BOOL TreeAvatarLoad(const wchar_t* path, TreeAvatar* avatar);

// Grays count pixels in place: blue = green = red = (6 green + 3 red + blue)
// / 10, the fourth byte 0.
void TreeGrayPixels(uint32_t* pixels, size_t count);

// Output size of a picture scaled by factor (each side cut to an integer).
void TreeScaledSize(int width, int height, double factor, int* outWidth, int* outHeight);

// Scales src (width x height) by factor into dst (TreeScaledSize's size,
// filled by the caller): shrinking averages each output pixel's source box,
// enlarging averages a horizontal and a vertical linear step. FALSE for a
// factor of 0 or less or an empty picture.
BOOL TreeScalePixels(const uint32_t* src, int width, int height, double factor, uint32_t* dst);

#endif
