/*
 * digest.cpp - MD5 and SHA-1 through CryptoAPI (a verify-context RSA full
 * provider, one hash object per call) and their lower-case hex form.
 *
 * Used by the login digest (SHA-1), the webmail key and the URL templates
 * (MD5). Each call acquires its own provider: safe from any thread.
 */
#include "foundation/digest.h"

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

/* Hashes length bytes with algorithm into out (size bytes). Provider
 * failures leave out as the provider left it. */
static void CryptoDigest(ALG_ID algorithm, const void* bytes, int length, unsigned char* out, DWORD size)
{
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    if (!CryptAcquireContextW(&provider, NULL, NULL, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return;
    if (CryptCreateHash(provider, algorithm, 0, 0, &hash)) {
        if (CryptHashData(hash, (const BYTE*)bytes, length > 0 ? (DWORD)length : 0, 0)) {
            DWORD outSize = size;
            CryptGetHashParam(hash, HP_HASHVAL, out, &outSize, 0);
        }
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
}

void Md5Digest(const void* bytes, int length, unsigned char* out)
{
    CryptoDigest(CALG_MD5, bytes, length, out, MD5_DIGEST_SIZE);
}

void Sha1Digest(const void* bytes, int length, unsigned char* out)
{
    CryptoDigest(CALG_SHA1, bytes, length, out, SHA1_DIGEST_SIZE);
}

void DigestToHex(const unsigned char* digest, char* out)
{
    static const char HEX_LOWER[] = "0123456789abcdef";
    for (int i = 0; i < MD5_DIGEST_SIZE; i++) {
        out[2 * i] = HEX_LOWER[digest[i] >> 4];
        out[2 * i + 1] = HEX_LOWER[digest[i] & 15];
    }
    out[2 * MD5_DIGEST_SIZE] = '\0';
}

void Md5Hex(const void* bytes, int length, char* out)
{
    unsigned char digest[MD5_DIGEST_SIZE] = {0};
    Md5Digest(bytes, length, digest);
    DigestToHex(digest, out);
}
