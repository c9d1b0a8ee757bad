/*
 * digest.h - MD5 and SHA-1 through the Windows cryptographic service provider,
 * and the lower-case hex form of a digest.
 *
 * The login digest is a SHA-1; the webmail key and the "^md5password" URL
 * token use MD5. Provider failures are not reported: the output then holds
 * what the provider wrote, so callers zero it first. Safe from any thread.
 */
#ifndef VANTRI_FOUNDATION_DIGEST_H
#define VANTRI_FOUNDATION_DIGEST_H

#define MD5_DIGEST_SIZE 16
#define SHA1_DIGEST_SIZE 20
/* 32 hex characters and a NUL. */
#define DIGEST_HEX_SIZE 33

/* MD5 of length bytes into out (16 bytes). */
void Md5Digest(const void* bytes, int length, unsigned char* out);

/* SHA-1 of length bytes into out (20 bytes). */
void Sha1Digest(const void* bytes, int length, unsigned char* out);

/* The 16 bytes of digest as 32 lower-case hex characters and a NUL in out. */
void DigestToHex(const unsigned char* digest, char* out);

/* Md5Digest then DigestToHex: out receives 33 characters (NUL included). */
void Md5Hex(const void* bytes, int length, char* out);

#endif
