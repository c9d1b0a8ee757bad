/*
 * face_picker.h - the face picker: a pop-up grid of 10 x 5 face pictures
 * from which the chat window's face button picks a face with the mouse, and
 * the process-wide table of the face pictures it shows. UI thread.
 */
#ifndef VANTRI_CONVERSATION_FACE_PICKER_H
#define VANTRI_CONVERSATION_FACE_PICKER_H

#include <memory>
#include <string>
#include <vector>

#include "classlib/image.h"

// The picker's dialog template and background bitmap (300 x 200) in the
// resources of FaceImageTable::instance; without them the picker builds its
// template itself and paints a white background.
#define IDD_FACE_PICKER 202
#define IDB_FACE_PICKER_BACK 204

#define FACE_PICKER_COLUMNS 10
#define FACE_PICKER_CELLS 50
#define FACE_PICKER_WIDTH 300
#define FACE_PICKER_HEIGHT 200

// The face pictures in face-number order.
struct FaceImageTable {
    std::vector<std::unique_ptr<CImage>> images; // one per "%03d.gif"
    int count = 0;                              // images.size()
    int pageCount = 0;                          // (count + 49) / 50
    HINSTANCE instance = NULL;                  // whose resources the picker uses
    std::wstring folder;                        // the "Face" folder the pictures came from
};
extern FaceImageTable g_faceImages;

// Fills g_faceImages from the skin's "Face" folder: as many pictures as the
// folder holds "*.gif" files, loaded from "%03d.gif" of 0, 1, ...; a file
// that does not load stays an empty picture (drawn as nothing). instance:
// the module with the picker's resources. Returns the count. The pictures
// are decoded once: while the folder and its number of files stay the
// same, a later call keeps them and only sets instance.
int FaceImageTableLoad(HINSTANCE instance);

// The cell (0..49) at a client point, or -1 outside the grid or past the
// pictures of the table (count pictures).
int FacePickerHitTest(int x, int y, int count);
// The rectangle of cell 0..49.
RECT FacePickerCellRect(int cell);

// Runs the picker modally with its top-left corner at screen (x, y) (each
// kept as a signed 16-bit value). Returns the picked face number, or -1
// when nothing was picked (a release over no picture, Esc, a press outside
// the picker, on its owner too); a picker that loses the activation ends
// with the face under the pointer, if any.
int RunFacePicker(HWND owner, int x, int y);

#endif
