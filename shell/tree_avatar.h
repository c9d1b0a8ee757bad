/*
 * tree_avatar.h - contact photos as the contact tree draws them: loaded over
 * white, scaled so that the longer side is 27 pixels, kept in colour and
 * grayed. The tree keeps one TreeAvatar per picture file, shared by every
 * row that shows it, so a directory of thousands of users holds a handful of
 * bitmaps. The loading and the pixel steps are CEnBitmap's with its resizer
 * and grayer (uikit/en_bitmap.h, uikit/image_processors.h). UI thread only.
 */
#ifndef VANTRI_SHELL_TREE_AVATAR_H
#define VANTRI_SHELL_TREE_AVATAR_H

#include "classlib/classlib.h"

#define TREE_AVATAR_SIZE 27

struct TreeAvatar {
    CBitmap colour; // owned; the photo scaled
    CBitmap gray;   // owned; the photo grayed, then scaled
    int width = 0;
    int height = 0;
};

// Loads a picture file (JPEG, PNG, GIF, BMP, ICO; the kind from its name, as
// CEnBitmap::LoadFromFile) over a white background into avatar, scaled so
// that its longer side is TREE_AVATAR_SIZE pixels (a smaller photo is
// enlarged). FALSE when the file is missing or cannot be read or scaled;
// avatar is then left as it was.
BOOL TreeAvatarLoad(const wchar_t* path, TreeAvatar* avatar);

#endif
