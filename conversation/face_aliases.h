/*
 * face_aliases.h - the names users type for the 36 faces (smileys).
 *
 * A face is known by its number 0..35 and shown from "%03d.gif" of that
 * number in the skin's "Face" folder. Users type it after a semicolon as its
 * Chinese name, an emoticon or a two-letter code (";微笑", ";:O", ";wx");
 * the two-letter codes are how smileys travel inside message text.
 * Read-only tables; any thread.
 */
#ifndef VANTRI_CONVERSATION_FACE_ALIASES_H
#define VANTRI_CONVERSATION_FACE_ALIASES_H

#define FACE_COUNT 36

// Per face number: its aliases, each introduced by ';' and ended by a space,
// a ';' or the end of the text (";微笑 ;:O ;wx").
extern const wchar_t* const FaceAliasTable[FACE_COUNT];

// Per face number: its face code, the ';' and the third alias of
// FaceAliasTable's row (";wx" for face 0): what a smiley becomes in the text
// that travels, and what the receiving rich edit turns back into it.
extern const wchar_t* const ChatFaceCodes[FACE_COUNT];

#endif
