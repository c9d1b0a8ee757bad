/*
 * codecs.h - the byte-level text codecs of the client: base64 (optionally with
 * a line break every 76 characters) and quoted-printable.
 *
 * The functions write into caller buffers that the caller has zero-filled and
 * sized with the *Room helpers below, and return the number of bytes written.
 * Used by the zipped payloads, the remembered password, the stanza builders
 * and the webmail client. No shared state: safe from any thread.
 */
#ifndef VANTRI_FOUNDATION_CODECS_H
#define VANTRI_FOUNDATION_CODECS_H

/* Characters per base64 line when line breaks are asked for. */
#define BASE64_LINE_LENGTH 76
/* Quoted-printable lines get a soft break once they hold this many characters. */
#define QP_LINE_LENGTH 76

/* Room Base64Encode needs for length bytes: 4 * ceil(length / 3), plus CR LF
 * per full line of 76 characters when lineBreaks is set. */
int Base64EncodeRoom(int length, bool lineBreaks);

/* Room Base64Decode needs for length characters: 3 * ceil(length / 4). */
int Base64DecodeRoom(int length);

/* Room QPEncode needs for length bytes, its NUL included. */
int QPEncodeRoom(int length);

/*
 * Encodes length bytes as base64 ("=" padded) into out. With lineBreaks a
 * CR LF follows every 76 characters (also after the last full line, before a
 * padding group). Returns the characters written (no NUL is added).
 */
int Base64Encode(const void* bytes, int length, char* out, bool lineBreaks);

/*
 * Decodes length characters of base64 into out. Every character outside the
 * alphabet ("=", CR, LF, spaces, bytes from 0x80 up) is skipped; a group of
 * 3 or 2 characters left at the end gives 2 or 1 bytes, a single one is
 * dropped. Returns the bytes written.
 */
int Base64Decode(const char* text, int length, void* out);

/*
 * Quoted-printable: control bytes except CR and LF, the space, "=" and bytes
 * from 0x80 up become "=XX" (upper-case hex). A soft break "=" CR LF goes
 * before the next byte once the current line holds 76 characters or more, and
 * at the very end when the last line does. Returns the characters written and
 * adds a NUL after them.
 */
int QPEncode(int length, const void* bytes, char* out);

/*
 * Decodes length characters of quoted-printable into out: "=" CR skips the
 * soft break ("=" CR LF), "=" and two upper-case hex digits give that byte,
 * every other character (a lone "=" included) is copied. Returns the bytes
 * written (no NUL is added).
 */
int QPDecode(void* out, const char* text, int length);

#endif
