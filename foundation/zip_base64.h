/*
 * zip_base64.h - zlib compression packed as base64 text, for long chat bodies
 * (sent with their uncompressed length in the "orglen" attribute) and the
 * compressed iq payloads. One-shot: one compress or uncompress call on whole
 * buffers. Safe from any thread.
 */
#ifndef VANTRI_FOUNDATION_ZIP_BASE64_H
#define VANTRI_FOUNDATION_ZIP_BASE64_H

/*
 * Compresses length bytes and returns them as base64 text without line
 * breaks (a new heap text, freed by the caller with free). NULL when the
 * compressed form would not be shorter than length bytes (the caller then
 * sends the bytes as they are), or with ERR_MEMORY.
 */
char* ZipBase64(int length, const void* bytes);

/*
 * Decodes length base64 characters and uncompresses them into a new heap
 * text of uncompressedLength bytes and a NUL (freed by the caller). When the
 * data does not uncompress, the text holds what came out before the failure
 * (possibly nothing). NULL for a length of 0 or less, a negative
 * uncompressedLength, or with ERR_MEMORY.
 */
char* UnzipBase64(int length, const char* text, int uncompressedLength);

#endif
