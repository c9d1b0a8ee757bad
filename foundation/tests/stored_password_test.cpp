// The remembered password: protected new form and the older QP-of-base64 form.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/codecs.h"
#include "foundation/stored_password.h"
#include "damaged_password.h"
#include "temp_folder.h"

using testsupport::LastCode;

namespace {

// The value as older clients wrote it: QPEncode(Base64Encode(password, with line breaks)).
std::string OlderForm(const std::string& password)
{
    std::vector<char> base64(Base64EncodeRoom((int)password.size(), true) + 1, '\0');
    int length = Base64Encode(password.data(), (int)password.size(), base64.data(), true);
    std::vector<char> qp(QPEncodeRoom(length), '\0');
    QPEncode(length, base64.data(), qp.data());
    return qp.data();
}

std::string Decode(const std::string& stored)
{
    char* clear = DecodeStoredPassword(stored.c_str());
    EXPECT_NE(nullptr, clear) << stored;
    std::string text = clear != NULL ? clear : "";
    free(clear);
    return text;
}

const char* const PASSWORDS[] = {"secret", "", "p@ss word=\xD6\xD0\xCE\xC4<&>", "a"};

TEST(StoredPasswordTest, ProtectedFormRoundTripsForTheSameUser)
{
    std::vector<std::string> passwords(PASSWORDS, PASSWORDS + 4);
    passwords.push_back(std::string(1000, 'k'));
    for (const std::string& password : passwords) {
        char* stored = EncodeStoredPassword(password.c_str());
        ASSERT_NE(nullptr, stored);
        EXPECT_EQ(0, strncmp(stored, STORED_PASSWORD_PREFIX, strlen(STORED_PASSWORD_PREFIX)));
        EXPECT_EQ(nullptr, strpbrk(stored, "\r\n"));
        if (password.size() > 2) {
            EXPECT_EQ(nullptr, strstr(stored, password.c_str()));
        }
        EXPECT_EQ(password, Decode(stored));
        free(stored);
    }
}

TEST(StoredPasswordTest, OlderFormIsStillRead)
{
    EXPECT_EQ("password", Decode("cGFzc3dvcmQ=3D"));
    for (const char* password : PASSWORDS) EXPECT_EQ(password, Decode(OlderForm(password)));
    // long enough for base64 line breaks and quoted-printable soft breaks
    std::string longPassword(200, 'L');
    std::string older = OlderForm(longPassword);
    ASSERT_NE(std::string::npos, older.find("=\r\n"));
    EXPECT_EQ(longPassword, Decode(older));
}

TEST(StoredPasswordTest, DamagedProtectedValueGivesNullAndRecordsTheError)
{
    char* stored = EncodeStoredPassword("secret");
    ASSERT_NE(nullptr, stored);
    // damage the tail of the blob: its encrypted text and signature
    std::string damaged = stored;
    size_t at = damaged.size() - 10;
    damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
    free(stored);
    for (const std::string& value : {damaged, std::string(STORED_PASSWORD_PREFIX), std::string("DPAPI:AAAA")}) {
        SetError(ERR_OK, NULL);
        EXPECT_EQ(nullptr, DecodeStoredPassword(value.c_str()));
        EXPECT_EQ(PASSWORD_ERR_UNREADABLE, LastCode());
    }
}

// The platform's unprotect reads where the blob's length fields point; a value
// whose fields do not add up to its size is refused before it gets there.
TEST(StoredPasswordTest, BlobWhoseLengthFieldsDoNotAddUpIsRefused)
{
    std::vector<std::string> damaged = testsupport::DamagedStoredPasswords();
    ASSERT_GE(damaged.size(), 6u * 2 + 2); // every length field was found
    for (const std::string& value : damaged) {
        SetError(ERR_OK, NULL);
        EXPECT_EQ(nullptr, DecodeStoredPassword(value.c_str())) << value;
        EXPECT_EQ(PASSWORD_ERR_UNREADABLE, LastCode()) << value;
    }
}

TEST(StoredPasswordTest, NullGivesNull)
{
    EXPECT_EQ(nullptr, EncodeStoredPassword(NULL));
    EXPECT_EQ(nullptr, DecodeStoredPassword(NULL));
}

} // namespace
