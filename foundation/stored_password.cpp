/*
 * stored_password.cpp - the remembered password's form in the configuration
 * file. New values: STORED_PASSWORD_PREFIX followed by the base64 (no line
 * breaks) of the CryptProtectData blob of the current user. Older values:
 * quoted-printable of the line-broken base64 of the clear text, still read.
 *
 * Used by the configuration file on the UI thread; no shared state.
 */
#include "foundation/stored_password.h"

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
#include <stdlib.h>
#include <string.h>
#include "foundation/codecs.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

char* EncodeStoredPassword(const char* clearText)
{
    if (clearText == NULL) return NULL;
    DATA_BLOB in;
    in.pbData = (BYTE*)clearText;
    in.cbData = (DWORD)strlen(clearText);
    DATA_BLOB out = {0, NULL};
    if (!CryptProtectData(&in, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        SetError(PASSWORD_ERR_UNREADABLE, NULL);
        return NULL;
    }
    int prefixLength = (int)strlen(STORED_PASSWORD_PREFIX);
    char* stored = (char*)SysAllocZero(prefixLength + Base64EncodeRoom((int)out.cbData, false) + 1);
    if (stored != NULL) {
        memcpy(stored, STORED_PASSWORD_PREFIX, prefixLength);
        Base64Encode(out.pbData, (int)out.cbData, stored + prefixLength, false);
    }
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return stored;
}

/* Whether a data-protection blob's length fields add up to its size. The
 * platform's unprotect trusts them (Wine's reads far past the blob on a
 * damaged length and crashes), so a value damaged in the file is refused
 * here. Layout: version, provider id, master-key version, master-key id,
 * flags, then description, cipher id and key size, salt, HMAC key, hash id
 * and size, second HMAC key, cipher text and signature, where each of the
 * six variable parts is a 32-bit little-endian length and its bytes. */
static bool ProtectedBlobAddsUp(const BYTE* blob, DWORD size)
{
    /* bytes of fixed fields before each variable part */
    static const DWORD fixedBefore[] = {4 + 16 + 4 + 16 + 4, 4 + 4, 0, 4 + 4, 0, 0};
    unsigned long long at = 0;
    for (size_t i = 0; i < sizeof(fixedBefore) / sizeof(fixedBefore[0]); i++) {
        at += fixedBefore[i];
        if (at + 4 > size) return false;
        DWORD length = (DWORD)blob[at] | (DWORD)blob[at + 1] << 8 | (DWORD)blob[at + 2] << 16 | (DWORD)blob[at + 3] << 24;
        at += 4 + (unsigned long long)length;
        if (at > size) return false;
    }
    return at == size;
}

/* Unprotects the base64 blob of a new-form value. */
static char* DecodeProtected(const char* base64)
{
    int length = (int)strlen(base64);
    BYTE* blob = (BYTE*)SysAllocZero(Base64DecodeRoom(length) + 1);
    if (blob == NULL) return NULL;
    DATA_BLOB in;
    in.pbData = blob;
    in.cbData = (DWORD)Base64Decode(base64, length, blob);
    DATA_BLOB out = {0, NULL};
    BOOL ok = ProtectedBlobAddsUp(in.pbData, in.cbData) &&
              CryptUnprotectData(&in, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out);
    free(blob);
    if (!ok) {
        SetError(PASSWORD_ERR_UNREADABLE, NULL);
        return NULL;
    }
    char* clearText = (char*)SysAllocZero((int)out.cbData + 1);
    if (clearText != NULL) memcpy(clearText, out.pbData, out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return clearText;
}

/* Reads an older-form value: quoted-printable, then base64. */
static char* DecodeOlderForm(const char* stored)
{
    int length = (int)strlen(stored);
    char* base64 = (char*)SysAllocZero(length + 1);
    if (base64 == NULL) return NULL;
    int base64Length = QPDecode(base64, stored, length);
    char* clearText = (char*)SysAllocZero(Base64DecodeRoom(base64Length) + 1);
    if (clearText != NULL) Base64Decode(base64, base64Length, clearText);
    free(base64);
    return clearText;
}

char* DecodeStoredPassword(const char* stored)
{
    if (stored == NULL) return NULL;
    size_t prefixLength = strlen(STORED_PASSWORD_PREFIX);
    if (strncmp(stored, STORED_PASSWORD_PREFIX, prefixLength) == 0) return DecodeProtected(stored + prefixLength);
    return DecodeOlderForm(stored);
}
