/*
 * gallery_shot.h - what the galleries (programs that picture windows, not
 * shipped) share: pumping messages while windows draw, and saving a screen
 * rectangle as a 24-bit BMP (child windows and embedded objects included).
 */
#ifndef VANTRI_UIKIT_GALLERY_SHOT_H
#define VANTRI_UIKIT_GALLERY_SHOT_H

#include <windows.h>

#include <string>

// Dispatches this thread's messages for about ms milliseconds.
void GalleryPump(DWORD ms);

// Saves the screen's rect to path; false when the file cannot be written.
bool GallerySaveScreen(const RECT& rect, const std::wstring& path);

#endif
