// Stored passwords damaged where the platform's unprotect trusts the value:
// the length fields of the protected blob. Shared by the stored-password and
// configuration-file tests.
#ifndef VANTRI_FOUNDATION_TESTS_DAMAGED_PASSWORD_H
#define VANTRI_FOUNDATION_TESTS_DAMAGED_PASSWORD_H

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/codecs.h"
#include "foundation/stored_password.h"

namespace testsupport {

// The stored form of "secret" with one damage each: every length field of the
// blob (description, salt, HMAC key, second HMAC key, cipher text, signature)
// made huge, one larger and one smaller, and the blob one byte short or long.
inline std::vector<std::string> DamagedStoredPasswords()
{
    std::vector<std::string> damaged;
    char* stored = EncodeStoredPassword("secret");
    if (stored == NULL) return damaged;
    std::string base64 = stored + strlen(STORED_PASSWORD_PREFIX);
    free(stored);
    std::vector<unsigned char> blob(Base64DecodeRoom((int)base64.size()) + 1);
    blob.resize(Base64Decode(base64.data(), (int)base64.size(), blob.data()));

    auto storedForm = [](const std::vector<unsigned char>& bytes) {
        std::vector<char> text(Base64EncodeRoom((int)bytes.size(), false) + 1, '\0');
        Base64Encode(bytes.data(), (int)bytes.size(), text.data(), false);
        return std::string(STORED_PASSWORD_PREFIX) + text.data();
    };
    // fixed bytes before each length field: header, then cipher id and size,
    // none, hash id and size, none, none
    const size_t fixedBefore[] = {44, 8, 0, 8, 0, 0};
    size_t at = 0;
    for (size_t before : fixedBefore) {
        at += before;
        if (at + 4 > blob.size()) break;
        unsigned length = blob[at] | blob[at + 1] << 8 | blob[at + 2] << 16 | (unsigned)blob[at + 3] << 24;
        for (unsigned wrong : {0xFFFFFFF0u, length + 1, length - 1}) {
            if (length == 0 && wrong == length - 1) continue;
            std::vector<unsigned char> copy = blob;
            for (int i = 0; i < 4; i++) copy[at + i] = (unsigned char)(wrong >> (8 * i));
            damaged.push_back(storedForm(copy));
        }
        at += 4 + length;
    }
    std::vector<unsigned char> shorter(blob.begin(), blob.end() - 1), longer = blob;
    longer.push_back(0);
    damaged.push_back(storedForm(shorter));
    damaged.push_back(storedForm(longer));
    return damaged;
}

} // namespace testsupport

#endif
