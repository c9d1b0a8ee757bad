/*
 * face_files.h - where a face's picture lives: "%03d.gif" of its number in
 * the skin's "Face" folder. UI thread (reads the client's skin folder).
 */
#ifndef VANTRI_CONVERSATION_FACE_FILES_H
#define VANTRI_CONVERSATION_FACE_FILES_H

#include <windows.h>
#include <unknwn.h>

#include "classlib/text.h"

// The face's file path when the file exists, else an empty text (also when
// there is no skin folder or memory ran out).
CString GetFaceFilePath(int face);

// Hands every face picture that exists to the smiley control's background
// decoder (IBlinkfacePrefetch), once for the process, so that the first
// showing of a face does not decode it on the UI thread. Returns the number
// of pictures handed over; 0 after the first successful call, without a
// skin folder, or when the control has no decoder.
int PrefetchFacePictures(IUnknown* smileyControl);

#endif
