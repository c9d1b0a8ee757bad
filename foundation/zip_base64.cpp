/*
 * zip_base64.cpp - zlib one-call compress/uncompress packed as base64 text.
 *
 * Used by the chat window for bodies of 10241 bytes and more, and by the
 * stanza reader for compressed bodies and iq payloads. Safe from any thread.
 */
#include "foundation/zip_base64.h"

#include <stdlib.h>
#include <zlib.h>
#include "foundation/codecs.h"
#include "foundation/threads.h"

char* ZipBase64(int length, const void* bytes)
{
    if (length <= 0 || bytes == NULL) return NULL;
    unsigned char* packed = (unsigned char*)SysAllocZero(length);
    if (packed == NULL) return NULL;
    /* the packed form must fit in the length of the original */
    uLongf packedLength = (uLongf)length;
    if (compress(packed, &packedLength, (const Bytef*)bytes, (uLong)length) != Z_OK) {
        free(packed);
        return NULL;
    }
    int room = Base64EncodeRoom((int)packedLength, false);
    char* text = (char*)SysAllocZero(room + 2 * (room / BASE64_LINE_LENGTH) + 1);
    if (text != NULL) Base64Encode(packed, (int)packedLength, text, false);
    free(packed);
    return text;
}

char* UnzipBase64(int length, const char* text, int uncompressedLength)
{
    /* the announced length comes from the peer: it must leave room for the NUL */
    if (length <= 0 || text == NULL || uncompressedLength < 0 || uncompressedLength == 0x7FFFFFFF) return NULL;
    unsigned char* packed = (unsigned char*)SysAllocZero(Base64DecodeRoom(length));
    if (packed == NULL) return NULL;
    int packedLength = Base64Decode(text, length, packed);
    char* plain = (char*)SysAllocZero(uncompressedLength + 1);
    if (plain != NULL) {
        uLongf plainLength = (uLongf)uncompressedLength;
        /* on failure the buffer keeps what came out before it */
        uncompress((Bytef*)plain, &plainLength, packed, (uLong)packedLength);
    }
    free(packed);
    return plain;
}
