/*
 * face_codes.h - what takes the place of each embedded object of a message
 * before it goes out: a smiley picked with the face button or one of the
 * skin's face files becomes its face code (";wx" ...), a picture becomes a
 * mark that its RTF group replaces once the text is RTF again, anything else
 * stays. A message made only of picked smileys goes out as one green line
 * of their codes.
 *
 * The chat window's send path reads the objects out of its input box and
 * acts on the record made here (chat_send.cpp). No windows; any thread.
 */
#ifndef VANTRI_CONVERSATION_FACE_CODES_H
#define VANTRI_CONVERSATION_FACE_CODES_H

#include <utility>
#include <vector>

#include "classlib/classlib.h"
#include "docformat/rtf_picture_marks.h"

// Smileys picked with the face button since the last send: face code,
// picture path.
typedef std::vector<std::pair<CString, CString>> PickedFaceList;

// One embedded object of the input, as read from it.
struct FaceCodeObject {
    bool readable = false;           // false: the object could not be read (it stays)
    long position = -1;              // character position in the input
    CString smileyFile;              // the smiley's picture file; "" for no smiley
    bool picture = false;            // an object that is no smiley
    const char* pictureGroup = NULL; // its RTF picture group; NULL: unreadable (goes as nothing)
};

// The text that takes each object's place.
struct FaceCodes {
    std::vector<std::pair<long, CString>> codes; // per readable object: position, text ("" keeps the object)
    bool onlyPickedFaces = false;                // every object is a picked smiley and no other text stands beside them
    RtfPictureMarks pictures;                    // the groups whose marks stand in codes
};

// The face number (0..35) of a smiley file "<faceFolder>\NNN.gif" (case
// ignored), or -1 for any other file, an empty folder or NULL.
int FaceNumberOfFile(const wchar_t* faceFolder, const wchar_t* file);

// Fills *out (FaceCodesClear frees it) from count objects in input order;
// picked are matched by their exact path first, then the files of
// faceFolder give the code of their number. inputText is the input's text
// (objects as U+FFFC); markSet numbers the picture marks (a value the text
// is unlikely to hold). A picture whose mark cannot be made (ERR_MEMORY)
// keeps its object.
void FaceCodesMake(const FaceCodeObject* objects, int count, const PickedFaceList& picked, const wchar_t* faceFolder,
                   const wchar_t* inputText, unsigned long markSet, FaceCodes* out);

// Frees the picture groups of codes; the record can be filled again.
void FaceCodesClear(FaceCodes* codes);

// The codes of codes as one green line (the notice template), without the
// closing paragraph mark: new heap text of *length bytes the caller frees;
// NULL (length 0) when it cannot be built.
char* FaceCodesLine(const FaceCodes* codes, int* length);

// rtf (length bytes) without its last "\par" before the closing braces and
// line ends, so that appending it adds no empty line. New NUL-terminated
// heap text of *outLength bytes; NULL (length 0) with ERR_MEMORY.
char* RtfWithoutLastParagraph(const char* rtf, int length, int* outLength);

// Takes rtf (heap, length bytes, not terminated; NULL allowed) and returns
// it terminated with each picture mark of pictures replaced by its group:
// new heap text the caller frees, its length in *outLength. NULL (length
// 0) for NULL rtf or when memory is short (rtf is freed either way).
char* FaceCodesFinish(char* rtf, int length, const RtfPictureMarks* pictures, int* outLength);

#endif
