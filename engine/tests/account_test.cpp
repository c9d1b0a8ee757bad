// The account and its per-user files on real temporary folders: jid parsing,
// folder-name checks, status labels, user.xml, avatar.xml and the avatar
// pictures, the per-user folders with the database, and refused logins.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/tests/core_test_support.h"
#include "engine/tests/loopback_peer.h"
#include "foundation/client_config.h"
#include "foundation/foundation.h"
#include "tests/support/wait.h"

// Each row gives the input and the expected bare jid, resource, node and domain, with nullptr
// meaning the part is absent. The rows show how parsing behaves: the resource is everything after
// the first '/', so "res/more" stays whole. The node ends at the first '@', so "a@b@c" has node
// "a" and domain "b@c". A leading '@' gives an empty node, which is different from no node. Even
// empty text yields a parts object, with an empty bare jid and an empty domain.
TEST(JidParse, SplitsNodeDomainAndResource)
{
    struct Case {
        const char* text;
        const char* bare;
        const char* resource;
        const char* node;
        const char* domain;
    } cases[] = {
        {"alice@example.org/VantriClient", "alice@example.org", "VantriClient", "alice", "example.org"},
        {"alice@example.org", "alice@example.org", nullptr, "alice", "example.org"},
        {"example.org", "example.org", nullptr, nullptr, "example.org"},
        {"example.org/res/more", "example.org", "res/more", nullptr, "example.org"},
        {"@example.org", "@example.org", nullptr, "", "example.org"},
        {"alice@", "alice@", nullptr, "alice", ""},
        {"", "", nullptr, nullptr, ""},
        {"a@b@c", "a@b@c", nullptr, "a", "b@c"},
    };
    for (const Case& c : cases) {
        JidParts* parts = JidParse(c.text);
        // ASSERT stops the whole test at the first row that parses to NULL, because the lines
        // below dereference parts.
        ASSERT_NE(nullptr, parts) << c.text;
        EXPECT_EQ(TextOrNull(c.bare), TextOrNull(parts->bareJid)) << c.text;
        EXPECT_EQ(TextOrNull(c.resource), TextOrNull(parts->resource)) << c.text;
        EXPECT_EQ(TextOrNull(c.node), TextOrNull(parts->node)) << c.text;
        EXPECT_EQ(TextOrNull(c.domain), TextOrNull(parts->domain)) << c.text;
        JidPartsFree(parts);
    }
    // Only a NULL text gives NULL, and JidPartsFree must accept NULL without harm.
    EXPECT_EQ(nullptr, JidParse(nullptr));
    JidPartsFree(nullptr);
}

// The bare copy ends at the first '/', so "/resource only" gives an empty text, not NULL. Only a
// NULL jid gives NULL. Each copy is freed with free.
TEST(JidBareCopy, DropsOnlyTheResource)
{
    struct Case {
        const char* jid;
        const char* bare;
    } cases[] = {
        {"bob@vantri.test/VantriClient", "bob@vantri.test"},
        {"bob@vantri.test", "bob@vantri.test"},
        {"room@conference.vantri.test/nick/with/slashes", "room@conference.vantri.test"},
        {"/resource only", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        char* bare = JidBareCopy(c.jid);
        ASSERT_NE(nullptr, bare) << c.jid;
        EXPECT_STREQ(c.bare, bare) << c.jid;
        free(bare);
    }
    EXPECT_EQ(nullptr, JidBareCopy(nullptr));
}

// Accepted names must contain GBK pairs whose trail byte equals '\' or '|', while "a|b" is
// refused. So the check cannot simply scan single bytes for separators; a lead byte and its trail
// byte must count as one character. Names are also refused for dot names, empty or NULL text, path
// separators, a drive colon, a wildcard and a control character.
TEST(JidParse, FolderNamesStayInsideTheUserFolders)
{
    struct Case {
        const char* text;
        bool safe;
    } cases[] = {{"alice@example.org", true}, {"\xD5\xC5\xC8\xFD@example.org", true},
                 // GBK characters whose second byte is "\" (0x5C) or "|" (0x7C)
                 {"\x95\x5C@x", true}, {"\x81\x7C@x", true},
                 {"..", false}, {".", false}, {"", false}, {nullptr, false}, {"..\\..\\windows", false},
                 {"a/b", false}, {"c:evil", false}, {"a*b", false}, {"a\tb", false}, {"a|b", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, JidIsSafeFolderName(c.text)) << TextOrNull(c.text);
}

TEST(AccountStatus, LabelsAreGbkTexts)
{
    Account account;
    // A fresh account starts offline with no away reason; the label table is then checked by
    // setting status directly.
    AccountInit(&account);
    EXPECT_EQ(ACCOUNT_STATUS_OFFLINE, account.status);
    EXPECT_EQ(AWAY_REASON_NONE, account.awayReason);
    struct Case {
        int status;
        const char* label;
    } cases[] = {{1, "\xC0\xEB\xCF\xDF"}, {2, "\xD4\xDA\xCF\xDF"}, {3, "\xD2\xFE\xC9\xED"},
                 {4, "\xC3\xA6\xC2\xB5"}, {5, "\xC0\xEB\xBF\xAA"},  {0, nullptr}, {6, nullptr}};
    // Statuses 1 to 5 have byte-exact GBK labels, and 0 and 6 give NULL, so values outside that
    // range have no label. Each label is a new allocation that the caller frees.
    for (const Case& c : cases) {
        account.status = c.status;
        char* label = AccountStatusLabel(&account);
        EXPECT_EQ(TextOrNull(c.label), TextOrNull(label)) << c.status;
        free(label);
    }
}

// The display name is the name when it is non-empty, otherwise the jid, and an empty text (not
// NULL) when both are missing.
TEST(AccountName, DisplayNameFallsBackToTheJid)
{
    Account account;
    AccountInit(&account);
    struct Case {
        const char* name;
        const char* jid;
        const char* shown;
    } cases[] = {{"\xC0\xEE\xC4\xC8", "li@example.org", "\xC0\xEE\xC4\xC8"},
                 {"", "li@example.org", "li@example.org"},
                 {nullptr, "li@example.org", "li@example.org"},
                 {nullptr, nullptr, ""}};
    for (const Case& c : cases) {
        // Each call hands over a fresh _strdup copy that the test never frees itself, while the
        // jid set directly on the next line is freed by the test at the end of each round.
        AccountSetName(&account, c.name != nullptr ? _strdup(c.name) : nullptr);
        account.jid = c.jid != nullptr ? _strdup(c.jid) : nullptr;
        char* shown = AccountDisplayName(&account);
        EXPECT_EQ(TextOrNull(c.shown), TextOrNull(shown));
        free(shown);
        free(account.jid);
    }
    // Once the name is cleared, AccountNameCopy gives NULL, unlike AccountDisplayName, which falls
    // back.
    AccountSetName(&account, nullptr);
    EXPECT_EQ(nullptr, AccountNameCopy(&account));
}

// The two names differ in length, so a read that mixed an old and a new name would match neither.
static const char* const kOwnNames[] = {"\xD5\xC5\xC0\xF6", "a-much-longer-own-name-from-the-vcard"};
// The writer sets this to 1 when it is done, and the reader polls it with Interlocked calls.
static volatile LONG g_namesReplaced = 0;

// The connection thread's part: replaces the name of the account (the
// parameter) 5000 times.
static DWORD WINAPI ReplaceOwnNames(LPVOID parameter)
{
    // The writer switches between the two names 5000 times so that many reads overlap a
    // replacement.
    for (int i = 0; i < 5000; i++)
        AccountSetName((Account*)parameter, _strdup(kOwnNames[i % 2]));
    InterlockedExchange(&g_namesReplaced, 1);
    return 0;
}

// The connection thread replaces the own name (roster, own vCard) while the
// UI thread reads it for every message sent: each read sees one whole name.
TEST(AccountName, ReadsWhileAnotherThreadReplacesTheName)
{
    static Account account;
    AccountInit(&account);
    const char* const* names = kOwnNames;
    AccountSetName(&account, _strdup(names[0]));
    volatile LONG& done = g_namesReplaced;
    HANDLE writer = CreateThread(NULL, 0, ReplaceOwnNames, &account, 0, NULL);
    ASSERT_NE(nullptr, writer);
    int reads = 0, wrong = 0;
    // The loop runs until the writer has finished, and at least once even if the writer finished
    // before the first read.
    while (InterlockedCompareExchange(&done, 0, 0) == 0 || reads == 0) {
        char* name = AccountNameCopy(&account);
        // A NULL copy, or a copy equal to neither name, counts as a torn or lost read.
        if (name == nullptr || (strcmp(name, names[0]) != 0 && strcmp(name, names[1]) != 0))
            wrong++;
        free(name);
        reads++;
    }
    // The writer is joined before the final clear, so no replacement races with the name being
    // freed.
    WaitForSingleObject(writer, INFINITE);
    CloseHandle(writer);
    EXPECT_EQ(0, wrong) << reads << " reads";
    AccountSetName(&account, nullptr);
}

namespace {

class UserFiles : public ::testing::Test {
protected:
    void SetUp() override { context_ = CoreTestContext("me@example.org/VantriClient", "secret"); }
    std::string ConfFolder() { return std::string(g_exeDir) + "\\users\\me@example.org\\conf"; }
    ClientContext* context_;
};

} // namespace

TEST_F(UserFiles, OpenUserDataMakesTheFoldersAndTheDatabase)
{
    // 0 means success. A first open creates conf, data and files, and opens data\messagelog.db.
    EXPECT_EQ(0, AccountOpenUserData(context_->account));
    std::string user = std::string(g_exeDir) + "\\users\\me@example.org";
    for (const char* sub : {"conf", "data", "files"})
        EXPECT_TRUE(TestPathExists(user + "\\" + sub)) << sub;
    EXPECT_TRUE(TestPathExists(user + "\\data\\messagelog.db"));
    EXPECT_NE(nullptr, context_->account->messageDb.db);
    // Opening again keeps the folders and reopens the same file.
    EXPECT_EQ(0, AccountOpenUserData(context_->account));
}

TEST_F(UserFiles, OpenUserDataRefusesAJidThatLeavesTheUserFolders)
{
    JidPartsFree(context_->account->jidParts);
    // With a node of "..", the user folder users\.. would fall back to the exe folder itself. So
    // the check looks for exeDir\data, which a wrongly made data folder would become, and expects
    // AccountOpenUserData to refuse with 1.
    context_->account->jidParts = JidParse("..");
    EXPECT_EQ(1, AccountOpenUserData(context_->account));
    EXPECT_FALSE(TestPathExists(std::string(g_exeDir) + "\\data"));
}

TEST_F(UserFiles, UserXmlRoundTripsEscapedTexts)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    UserSettings settings;
    memset(&settings, 0, sizeof(settings));
    // Even though there is no file yet, the load fills settings.path; the save below needs that
    // path, and the case at 400 shows that with no path nothing is written.
    EXPECT_FALSE(UserSettingsLoad("me@example.org", &settings)); // no file yet
    EXPECT_NE(nullptr, settings.path);
    settings.xmppServer = StrDup("im.example.org");
    settings.xmppPort = 5223;
    // The text mixes XML special characters with a three-byte UTF-8 character. This checks both
    // the escaping in the file and the conversion to GBK.
    settings.statusText = StrDup("<busy> & \"away\" \xE5\xBF\x99"); // UTF-8
    EXPECT_EQ(1, UserSettingsSave(&settings));
    std::string written = ReadTestFile(ConfFolder() + "\\user.xml");
    // The file is UTF-8 with CRLF line ends, upper-case element names in a fixed order, and <, >,
    // & and " escaped as entities.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<USER>\r\n"
              "<USER_XMPP_SERVER>im.example.org</USER_XMPP_SERVER>\r\n"
              "<USER_XMPP_PORT>5223</USER_XMPP_PORT>\r\n"
              "<STATUS>&lt;busy&gt; &amp; &quot;away&quot; \xE5\xBF\x99</STATUS>\r\n</USER>",
              written);
    UserSettings loaded;
    memset(&loaded, 0, sizeof(loaded));
    ASSERT_TRUE(UserSettingsLoad("me@example.org", &loaded));
    EXPECT_STREQ("im.example.org", loaded.xmppServer);
    EXPECT_EQ(5223, loaded.xmppPort);
    EXPECT_STREQ(settings.statusText, loaded.statusText);
    // UserStatusToGbk turns the unescaped UTF-8 text into a new GBK allocation: the three UTF-8
    // bytes become the two bytes expected on the next line.
    char* gbk = UserStatusToGbk(&loaded);
    EXPECT_STREQ("<busy> & \"away\" \xC3\xA6", gbk);
    free(gbk);
    UserSettingsClear(&settings);
    UserSettingsClear(&loaded);
}

// Element names are matched without regard to case, as the lower-case and mixed-case row shows. A
// root of another name still counts as loaded but leaves every field alone. Non-XML, unclosed and
// empty files return false and keep the previous values ("keep" and 1).
TEST_F(UserFiles, UserXmlVariantsAndBadFiles)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    std::string path = ConfFolder() + "\\user.xml";
    struct Case {
        const char* content;
        bool loaded;
        const char* server;
        int port;
    } cases[] = {
        {"<user><user_xmpp_server>low.example</user_xmpp_server><User_Xmpp_Port>7</User_Xmpp_Port></user>", true,
         "low.example", 7},
        {"<other><USER_XMPP_SERVER>ignored</USER_XMPP_SERVER></other>", true, "keep", 1},
        {"this is not xml <<<", false, "keep", 1},
        {"<USER><USER_XMPP_SERVER>x</USER_XMPP_SERVER>", false, "keep", 1},
        {"", false, "keep", 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteTestFile(path, c.content));
        UserSettings settings;
        memset(&settings, 0, sizeof(settings));
        settings.xmppServer = StrDup("keep");
        settings.xmppPort = 1;
        EXPECT_EQ(c.loaded, UserSettingsLoad("me@example.org", &settings)) << c.content;
        EXPECT_STREQ(c.server, settings.xmppServer) << c.content;
        EXPECT_EQ(c.port, settings.xmppPort) << c.content;
        UserSettingsClear(&settings);
    }
    UserSettings none;
    memset(&none, 0, sizeof(none));
    // With no path, the save returns 0. NULL status text and status text that is not valid UTF-8
    // both give NULL from UserStatusToGbk.
    EXPECT_EQ(0, UserSettingsSave(&none)); // no path: nothing written
    EXPECT_EQ(nullptr, UserStatusToGbk(&none));
    none.statusText = StrDup("\xFF\xFE not utf-8");
    EXPECT_EQ(nullptr, UserStatusToGbk(&none));
    UserSettingsClear(&none);
}

TEST_F(UserFiles, FailedUserXmlWriteKeepsTheOldFile)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    std::string path = ConfFolder() + "\\user.xml";
    UserSettings settings;
    memset(&settings, 0, sizeof(settings));
    UserSettingsLoad("me@example.org", &settings);
    settings.xmppServer = StrDup("first");
    UserSettingsSave(&settings);
    std::string before = ReadTestFile(path);
    // The temporary file cannot be made: a folder of that name is in the way.
    ASSERT_TRUE(CreateDirectoryA((path + ".tmp").c_str(), NULL));
    free(settings.xmppServer);
    settings.xmppServer = StrDup("second");
    // The result is still 1 here, so the check that matters is that user.xml keeps its earlier
    // contents byte for byte.
    EXPECT_EQ(1, UserSettingsSave(&settings));
    EXPECT_EQ(before, ReadTestFile(path));
    RemoveDirectoryA((path + ".tmp").c_str());
    UserSettingsClear(&settings);
}

TEST_F(UserFiles, AvatarFromBase64WithLineBreaksAndJpgType)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
    avatar->jid = StrDup("me@example.org");
    // The picture is 21 bytes and includes zero bytes, so the length comes from sizeof minus the
    // terminator rather than strlen. Its Base64 form is 28 characters, well inside plain[128].
    const char picture[] = "\xFF\xD8\xFF\xE0 pretend jpeg \x00\x01\x02";
    std::string bytes(picture, sizeof(picture) - 1);
    char plain[128] = {0};
    Base64Encode(bytes.data(), (int)bytes.size(), plain, false);
    // CRLF is inserted at offset 8, then LF at offset 20 of the already lengthened text, so the
    // decoder must skip line breaks in more than one place.
    std::string broken = std::string(plain).insert(8, "\r\n").insert(20, "\n");
    EXPECT_EQ(0, AvatarSaveBase64("image/jpg", avatar, broken.c_str()));
    // The mime type is kept exactly as given ("image/jpg"), while the file is named avatar.jpeg.
    EXPECT_STREQ("avatar.jpeg", avatar->photo);
    EXPECT_STREQ("image/jpg", avatar->mimeType);
    EXPECT_EQ(bytes, ReadTestFile(ConfFolder() + "\\avatar.jpeg"));
    // Re-encoding the stored file gives the unbroken text, so the line breaks were dropped and the
    // bytes kept.
    char* back = AvatarImageBase64(avatar);
    EXPECT_STREQ(plain, back);
    free(back);

    // 0 means success. avatar.xml uses lower-case elements and stores only the type and the file
    // name, which AvatarLoad below reads back to build the full path.
    ASSERT_EQ(0, AvatarSave(avatar));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<avatar>\r\n<type>image/jpg</type>\r\n"
              "<photo>avatar.jpeg</photo>\r\n</avatar>",
              ReadTestFile(ConfFolder() + "\\avatar.xml"));
    AvatarInfo* loaded = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
    EXPECT_EQ(0, AvatarLoad(loaded, "me@example.org"));
    EXPECT_STREQ("image/jpg", loaded->mimeType);
    EXPECT_STREQ("avatar.jpeg", loaded->photo);
    char* path = AvatarImagePath(loaded);
    EXPECT_EQ(ConfFolder() + "\\avatar.jpeg", TextOrNull(path));
    free(path);
    AvatarInfoFree(loaded);

    // A bmp type and a NULL text are both refused with 1, and neither refusal touches the stored
    // photo name.
    EXPECT_EQ(1, AvatarSaveBase64("image/bmp", avatar, plain));
    EXPECT_EQ(1, AvatarSaveBase64("image/png", avatar, nullptr));
    EXPECT_STREQ("avatar.jpeg", avatar->photo); // unchanged by the refusals
    AvatarInfoFree(avatar);
}

TEST_F(UserFiles, ContactAvatarLivesInItsRosterFolder)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
    // With a contact avatar, files go under the own user's roster\<contact jid> folder.
    avatar->kind = AVATAR_KIND_CONTACT;
    // The load returns 1 for a missing file, yet it still keeps the jid, which the save uses to
    // choose the folder below.
    EXPECT_EQ(1, AvatarLoad(avatar, "friend@example.org")); // missing file
    EXPECT_EQ(0, AvatarSaveBase64("image/png", avatar, "iVBORw0KGgo="));
    std::string folder = std::string(g_exeDir) + "\\users\\me@example.org\\roster\\friend@example.org";
    // The decoded Base64 is expected to equal these 8 bytes exactly, including the embedded CR, LF
    // and 0x1A.
    EXPECT_EQ(std::string("\x89PNG\r\n\x1A\n", 8), ReadTestFile(folder + "\\avatar.png"));
    EXPECT_EQ(0, AvatarSave(avatar));
    EXPECT_TRUE(TestPathExists(folder + "\\avatar.xml"));
    AvatarInfoFree(avatar);
}

// A contact's photo update whose picture decodes to no bytes (only line
// breaks, padding or characters outside the alphabet) is no picture: the
// stored photo and avatar.xml stay as they were, so the tree keeps showing it.
TEST_F(UserFiles, AnUpdateWithoutPictureBytesKeepsTheStoredPhoto)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    std::string folder = std::string(g_exeDir) + "\\users\\me@example.org\\roster\\friend@example.org";
    const std::string png("\x89PNG\r\n\x1A\n", 8);
    const char* const empties[] = {"\r\n", "   \n\t", "====", "*!*", "\r\n==\r\n"};
    // Each round first stores a real PNG, then offers a jpeg update whose text decodes to no
    // bytes. The update returns 1, and the photo name, the type and the PNG file stay as they
    // were, with no jpeg file made.
    for (const char* text : empties) {
        SCOPED_TRACE(testing::PrintToString(text));
        AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
        avatar->kind = AVATAR_KIND_CONTACT;
        AvatarLoad(avatar, "friend@example.org");
        ASSERT_EQ(0, AvatarSaveBase64("image/png", avatar, "iVBORw0KGgo="));
        ASSERT_EQ(0, AvatarSave(avatar));
        AvatarInfoFree(avatar);

        // The update as a push or a vCard answer stores it: load, picture, save.
        avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
        avatar->kind = AVATAR_KIND_CONTACT;
        ASSERT_EQ(0, AvatarLoad(avatar, "friend@example.org"));
        EXPECT_EQ(1, AvatarSaveBase64("image/jpeg", avatar, text));
        EXPECT_STREQ("avatar.png", avatar->photo);
        EXPECT_STREQ("image/png", avatar->mimeType);
        EXPECT_EQ(png, ReadTestFile(folder + "\\avatar.png"));
        EXPECT_FALSE(TestPathExists(folder + "\\avatar.jpeg"));
        AvatarInfoFree(avatar);
    }
}

TEST_F(UserFiles, AvatarXmlBadContentAndUnsafePhotoNames)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    std::string path = ConfFolder() + "\\avatar.xml";
    struct Case {
        const char* content;
        int result;
        const char* photo;
    } cases[] = {{"<AVATAR><TYPE>image/gif</TYPE><PHOTO>avatar.gif</PHOTO></AVATAR>", 0, "avatar.gif"},
                 {"<?xml version=\"1.0\"?>", 2, "(null)"},
                 {"not xml at all <", 1, "(null)"},
                 {"<avatar><photo>..\\..\\secret.txt</photo></avatar>", 0, "..\\..\\secret.txt"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteTestFile(path, c.content));
        AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
        EXPECT_EQ(c.result, AvatarLoad(avatar, "me@example.org")) << c.content;
        EXPECT_EQ(TextOrNull(c.photo), TextOrNull(avatar->photo)) << c.content;
        AvatarInfoFree(avatar);
    }
    // The name read last points outside the folder: no path is made of it.
    AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
    AvatarLoad(avatar, "me@example.org");
    EXPECT_EQ(nullptr, AvatarImagePath(avatar));
    EXPECT_EQ(nullptr, AvatarImageBase64(avatar));
    AvatarInfoFree(avatar);
}

// user.xml and avatar.xml nested deeper than any such file (thousands of
// levels would overflow the parser's stack) read as files that are not XML.
TEST_F(UserFiles, DeeplyNestedUserAndAvatarFilesAreNotRead)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    std::string open, close;
    // 6000 levels of <x> nesting, each opening tag 3 characters and each closing tag 4.
    for (int i = 0; i < 6000; i++) {
        open += "<x>";
        close += "</x>";
    }
    // There are three cases: a fully closed deep nesting, an unclosed one, and a shallow one. The
    // shallow one is 30 characters of opening tags and 40 of closing tags, so 10 levels each, and
    // it is read normally.
    const std::string nestings[] = {open + close, open, open.substr(0, 30) + close.substr(0, 40)};
    const bool read[] = {false, false, true};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(WriteTestFile(ConfFolder() + "\\user.xml",
                                  "<USER><USER_XMPP_SERVER>deep.example</USER_XMPP_SERVER>" + nestings[i] + "</USER>"));
        UserSettings settings;
        memset(&settings, 0, sizeof(settings));
        settings.xmppServer = StrDup("keep");
        EXPECT_EQ(read[i], UserSettingsLoad("me@example.org", &settings));
        EXPECT_EQ(read[i] ? "deep.example" : "keep", TextOrNull(settings.xmppServer));
        UserSettingsClear(&settings);

        ASSERT_TRUE(WriteTestFile(ConfFolder() + "\\avatar.xml",
                                  "<avatar><photo>deep.png</photo>" + nestings[i] + "</avatar>"));
        AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
        // A refused avatar.xml loads as 1 with no photo, the same as a file that is not XML.
        EXPECT_EQ(read[i] ? 0 : 1, AvatarLoad(avatar, "me@example.org"));
        EXPECT_EQ(read[i] ? "deep.png" : "(null)", TextOrNull(avatar->photo));
        AvatarInfoFree(avatar);
    }
}

TEST_F(UserFiles, PickedPictureIsCopiedByItsEnding)
{
    ASSERT_EQ(0, AccountOpenUserData(context_->account));
    TempFolder picked;
    // The file names differ in letter case, so the ending is matched without regard to case, as
    // ".PNG" gives image/png.
    ASSERT_TRUE(WriteTestFile(picked.file("Face.PNG"), "png bytes"));
    ASSERT_TRUE(WriteTestFile(picked.file("face.bmp"), "bmp bytes"));
    AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
    avatar->jid = StrDup("me@example.org");
    // The old file is longer than the new content, so the copy must replace it entirely rather
    // than overwrite its start.
    ASSERT_TRUE(WriteTestFile(ConfFolder() + "\\avatar.png", "old and longer content"));
    EXPECT_EQ(0, AvatarCopyFile(avatar, picked.file("Face.PNG").c_str()));
    EXPECT_STREQ("image/png", avatar->mimeType);
    EXPECT_STREQ("avatar.png", avatar->photo);
    EXPECT_EQ("png bytes", ReadTestFile(ConfFolder() + "\\avatar.png"));
    // A bmp file is refused with 1 and a missing file with some nonzero result. Neither changes
    // the photo name or the stored picture.
    EXPECT_EQ(1, AvatarCopyFile(avatar, picked.file("face.bmp").c_str()));
    EXPECT_NE(0, AvatarCopyFile(avatar, picked.file("missing.gif").c_str()));
    EXPECT_STREQ("avatar.png", avatar->photo);
    EXPECT_EQ("png bytes", ReadTestFile(ConfFolder() + "\\avatar.png"));
    AvatarInfoFree(avatar);
}

TEST_F(UserFiles, LoginWithAnUnusableJidStoresNothing)
{
    Account* account = context_->account;
    // These cover a NULL jid, an empty jid, a jid without a domain or without a node, and jids
    // with path climbing.
    const char* refused[] = {nullptr, "", "nodomain", "@example.org", "alice@", "../x@y", "a@b\\..\\c"};
    for (const char* jid : refused) {
        // Each refusal returns 1 before anything is stored: the jid stays NULL and the fixture's
        // password "secret" is kept.
        EXPECT_EQ(1, AccountConnect(account, jid, "pw")) << TextOrNull(jid);
        EXPECT_EQ(nullptr, account->jid) << TextOrNull(jid);
        EXPECT_STREQ("secret", account->password) << TextOrNull(jid);
    }
}

TEST_F(UserFiles, LoginWithoutResourceConnectsAsVantriClient)
{
    LoopbackPeer server;
    char* oldServer = g_clientConfig.defaultServer;
    int oldPort = g_clientConfig.defaultPort;
    // This points the default server and port at the loopback peer; the globals are put back at
    // the end so later tests see the configured values.
    g_clientConfig.defaultServer = (char*)"127.0.0.1";
    g_clientConfig.defaultPort = server.port();
    Account* account = context_->account;
    EXPECT_EQ(0, AccountConnect(account, "alice@example.org", "pa55"));
    EXPECT_TRUE(server.Accept()); // the connection went to the configured server and port
    EXPECT_STREQ("alice@example.org", account->jid);
    ASSERT_NE(nullptr, account->jidParts);
    // With no resource in the login jid, the resource defaults to "VantriClient" and the bare jid
    // is unchanged.
    EXPECT_STREQ("VantriClient", account->jidParts->resource);
    EXPECT_STREQ("alice@example.org", account->jidParts->bareJid);
    EXPECT_STREQ("pa55", account->password);
    EXPECT_STREQ("127.0.0.1", account->serverHost);
    EXPECT_EQ(server.port(), account->serverPort);
    // The connection thread may sit in a quiet wait of its receive that the
    // close does not cut short; a short one lets it see the close soon.
    g_xmppQuietWaitMs = 200;
    context_->xmpp.Disconnect();
    server.CloseClient();
    // Wait for the connection thread to finish before the next test.
    PumpUntil([&] { return !context_->xmpp.connection.connected; }, 30000);
    // The quiet wait goes back to its default once the thread has ended, since later tests rely on
    // the normal value.
    g_xmppQuietWaitMs = XMPP_QUIET_WAIT_MS;
    g_clientConfig.defaultServer = oldServer;
    g_clientConfig.defaultPort = oldPort;
}
