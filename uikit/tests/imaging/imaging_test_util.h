/*
 * imaging_test_util.h - helpers of the imaging tests: the pictures made at
 * build time (imaging_data beside the program), bitmaps from pixel arrays
 * and back, and a naive reference of the pixel processors.
 */
#ifndef VANTRI_UIKIT_TESTS_IMAGING_TEST_UTIL_H
#define VANTRI_UIKIT_TESTS_IMAGING_TEST_UTIL_H

#include <windows.h>

#include <string>
#include <vector>

// An ASCII text of a wide one, for failure messages.
std::string Narrow(const wchar_t* text);
// Full name of a picture made at build time.
std::wstring ImagingData(const wchar_t* name);
// A file's bytes in new movable global memory (the caller frees it); NULL
// when the file cannot be read. *size receives the byte count.
HGLOBAL ReadToGlobal(const std::wstring& path, DWORD* size);
// A screen-compatible bitmap of width x height top-down pixels (0x00RRGGBB).
HBITMAP BitmapFromColours(const std::vector<DWORD>& pixels, int width, int height);
// The colour at (x, y) of a bitmap.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);
// The pixels of a bitmap as 0x00RRGGBB, top-down; empty on failure.
std::vector<DWORD> ColoursOf(HBITMAP bitmap, int* width, int* height);
// Random pixels (0x00RRGGBB) from a seed.
std::vector<DWORD> RandomColours(int count, unsigned seed);
// The mean of a box of source pixels per output pixel, written plainly.
std::vector<DWORD> ReferenceShrink(const std::vector<DWORD>& src, int w, int h, double factor, int* outW, int* outH);
// Linear interpolation from the nearest source pixels, written plainly.
std::vector<DWORD> ReferenceEnlarge(const std::vector<DWORD>& src, int w, int h, double factor, int* outW, int* outH);

#endif
