/*
 * stored_password.h - the form in which the configuration file remembers the
 * user's password: protected with the current Windows user's data-protection
 * key (CryptProtectData) and written as marked base64 text. The older form,
 * quoted-printable of line-broken base64, is still read; the next save
 * writes the protected form. Used by the configuration file on the UI thread.
 */
#ifndef VANTRI_FOUNDATION_STORED_PASSWORD_H
#define VANTRI_FOUNDATION_STORED_PASSWORD_H

/* Marks the protected form; never produced by the older form, whose text
 * holds no ":". */
#define STORED_PASSWORD_PREFIX "DPAPI:"

/* Recorded when a stored value cannot be turned back into the password or
 * the password cannot be protected: the table's "Invalid password". */
#define PASSWORD_ERR_UNREADABLE (-24)

/*
 * Protects the clear password for the current user and returns the stored
 * form as a new heap text (freed by the caller). NULL for NULL; NULL with
 * ERR_MEMORY, or with PASSWORD_ERR_UNREADABLE when the protection fails.
 */
char* EncodeStoredPassword(const char* clearText);

/*
 * Returns the clear password of a stored value (either form) as a new heap
 * text (freed by the caller). NULL for NULL; NULL with PASSWORD_ERR_UNREADABLE
 * when a protected value cannot be unprotected (another user or machine: the
 * user types the password again); NULL with ERR_MEMORY.
 */
char* DecodeStoredPassword(const char* stored);

#endif
