/*
 * input_objects.h - the embedded objects of a rich edit as the send path
 * reads them: where each stands, and either its smiley file or (an object
 * that is no smiley: a picture) the object itself. Used by the chat
 * window's send path and by the tests that look at what a rich edit holds.
 * The thread that owns the rich edit.
 */
#ifndef VANTRI_CONVERSATION_INPUT_OBJECTS_H
#define VANTRI_CONVERSATION_INPUT_OBJECTS_H

#include "classlib/classlib.h"
#include "classlib/rich_edit.h"

struct IRichEditOle;
struct IOleObject;

// One embedded object of a rich edit.
struct InputObject {
    LONG position = -1;
    CString smileyFile;        // "" when the object is no smiley
    IOleObject* object = NULL; // held for a non-smiley; the reader releases it
};

// Embedded objects of edit; 0 when it offers no OLE interface.
int InputObjectCount(CRichEditCtrl& edit);

// Object index of ole into *out. FALSE when it cannot be read (out then
// holds no reference).
BOOL InputObjectRead(IRichEditOle* ole, int index, InputObject* out);

// The same for edit itself; FALSE also when edit offers no OLE interface.
BOOL InputObjectAt(CRichEditCtrl& edit, int index, InputObject* out);

#endif
