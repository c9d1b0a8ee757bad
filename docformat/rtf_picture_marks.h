/*
 * rtf_picture_marks.h - picture groups kept aside while RTF goes through a
 * rich edit.
 *
 * The rich edit the client runs on reads a "{\pict ...}" group into a
 * picture object but writes no picture into the RTF it streams out (nor
 * anything after the first object). Where a message's RTF goes through a
 * rich edit and is read back (the sender's scratch edit, the main window's
 * indenting of what comes in), each picture group stands in the text as a
 * mark meanwhile: plain ASCII text that the rich edit keeps as it is, put
 * back by the group afterwards.
 *
 * A mark reads "VtPictureMark", 8 hex digits of a number of the marks' set,
 * the picture's index and a full stop ("VtPictureMark0A1B2C3D0.").
 * Pure functions on byte texts; any thread.
 */
#ifndef VANTRI_DOCFORMAT_RTF_PICTURE_MARKS_H
#define VANTRI_DOCFORMAT_RTF_PICTURE_MARKS_H

#include <stddef.h>

#define RTF_PICTURE_MARK_PREFIX "VtPictureMark"
// Bytes a mark takes at most, with its terminating zero.
#define RTF_PICTURE_MARK_SIZE 40

/* The picture groups of one text and the number their marks carry. */
typedef struct RtfPictureMarks {
    unsigned long set;  /* the 8 hex digits of this set's marks */
    char** groups;      /* heap texts, index = the mark's index; NULL: none */
    int count;
} RtfPictureMarks;

/* An empty set whose marks carry set (a number that the texts around them
 * are unlikely to hold, such as a tick count). */
void RtfPictureMarksInit(RtfPictureMarks* marks, unsigned long set);

/* Frees the groups and empties the set; NULL is allowed. */
void RtfPictureMarksClear(RtfPictureMarks* marks);

/* Writes the mark of picture index into buffer (RTF_PICTURE_MARK_SIZE
 * bytes). */
void RtfPictureMarkText(const RtfPictureMarks* marks, int index, char* buffer);

/* Adds group (a copy of it; NULL stands for a picture that could not be
 * read, whose mark is put back as nothing) and returns its index, or -1
 * with ERR_MEMORY recorded. */
int RtfPictureMarksAdd(RtfPictureMarks* marks, const char* group);

/* rtf with every "{\pict" group (to its matching brace) moved into marks
 * and its mark in its place, in a group of its own ("{VtPictureMark...}").
 * New heap text the caller frees; NULL for NULL rtf, and NULL with
 * ERR_MEMORY recorded. A group without its closing brace stays where it is. */
char* RtfTakePictures(const char* rtf, RtfPictureMarks* marks);

/* text with each mark of marks replaced by its group (or by nothing for a
 * picture that could not be read). New heap text the caller frees; NULL for
 * NULL text, and NULL with ERR_MEMORY recorded. */
char* RtfPutPictures(const char* text, const RtfPictureMarks* marks);

/* Removes every picture mark, of any set, from text in place (for a text
 * that goes out without its pictures). NULL is allowed. */
void RtfDropPictureMarks(char* text);

#endif
