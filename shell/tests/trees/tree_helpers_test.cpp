/*
 * The trees' plain helpers: photos (CEnBitmap's steps), the webmail folder
 * address, the own-jid check, the buddy tree's layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/tests/trees/trees_test_support.h"
#include "shell/tree_actions.h"
#include "shell/tree_avatar.h"
#include "shell/tree_ctrl_bt.h"
#include "uikit/en_bitmap.h"
#include "uikit/image_processors.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/imaging/imaging_test_util.h"

namespace {

// Both photo looks must match CEnBitmap's own processing pixel for pixel, at whatever size the
// loader picks.
TEST(TreeAvatarTest, PhotosAreCEnBitmapsScaledAndGrayed)
{
    // The tree's photo in colour and in gray is exactly what CEnBitmap's
    // resizer and grayer make of the file: one set of image steps serves both.
    struct Case {
        const wchar_t* name;
        int width, height;
        int shownWidth, shownHeight;
    } cases[] = {{L"tree_photo_big.bmp", 54, 40, 27, 20}, {L"tree_photo_tall.bmp", 30, 60, 13, 27},
                 {L"tree_photo_small.bmp", 9, 6, 27, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        std::wstring path = std::wstring(temp) + c.name;
        ASSERT_TRUE(WriteBmpFile(path, c.width, c.height, [](int x, int y) {
            // The colour differs from pixel to pixel, so any shift or different sampling shows up
            // in the comparison.
            return RGB((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7) % 256);
        }));
        TreeAvatar avatar;
        ASSERT_TRUE(TreeAvatarLoad(path.c_str(), &avatar));
        EXPECT_EQ(c.shownWidth, avatar.width);
        EXPECT_EQ(c.shownHeight, avatar.height);

        CEnBitmap colour, gray;
        ASSERT_NE(nullptr, colour.LoadFromFile(path.c_str(), RGB(255, 255, 255)));
        // The gray reference starts as a copy of the unscaled colour bitmap, since the colour one
        // is resized in place below.
        ASSERT_TRUE(gray.CopyFromHandle((HBITMAP)colour.m_hObject));
        CImageResizer resizer(27.0 / (c.width > c.height ? c.width : c.height));
        CImageGrayer grayer;
        // Graying runs before resizing; the reference must use this order, or the exact comparison
        // fails.
        C32BitImageProcessorArray grayThenScale;
        grayThenScale.Add(&grayer);
        grayThenScale.Add(&resizer);
        ASSERT_TRUE(colour.ProcessImage(&resizer));
        ASSERT_TRUE(gray.ProcessImage(grayThenScale));
        int w = 0, h = 0, rw = 0, rh = 0;
        std::vector<DWORD> shown = ColoursOf((HBITMAP)avatar.colour.m_hObject, &w, &h);
        std::vector<DWORD> reference = ColoursOf((HBITMAP)colour.m_hObject, &rw, &rh);
        // The sizes are compared before the pixels, so a vector mismatch can be told apart from a
        // size mismatch.
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(reference, shown) << "colour";
        shown = ColoursOf((HBITMAP)avatar.gray.m_hObject, &w, &h);
        reference = ColoursOf((HBITMAP)gray.m_hObject, &rw, &rh);
        EXPECT_EQ(reference, shown) << "gray";
        ::DeleteFileW(path.c_str());
    }
    TreeAvatar untouched;
    // A missing file makes the load fail and leaves the avatar without a colour bitmap.
    EXPECT_FALSE(TreeAvatarLoad(L"Z:\\no\\such\\photo.jpg", &untouched));
    EXPECT_EQ(nullptr, untouched.colour.m_hObject);
}

TEST(TreeActionsTest, WebmailFolderAddresses)
{
    const struct {
        const char* host;
        int port;
        const char* prefix;
        const char* folder;
        const char* want;
    } cases[] = {
        {"mail.example.com", 80, "/wm", "INBOX",
         "http://mail.example.com:80/wm/mailmain?type=login&md5sid=KEY&uid=me&domain=example.com&loginclass=corvel."
         "customer.viewmsg.Login_MainPage&style=enterprise&tagsymbol=msglist&mbtype=INBOX"},
        {"HTTP://mail.example.com", 8080, NULL, "a b&c",
         "HTTP://mail.example.com:8080/mailmain?type=login&md5sid=KEY&uid=me&domain=example.com&loginclass=corvel."
         "customer.viewmsg.Login_MainPage&style=enterprise&tagsymbol=msglist&mbtype=a%20b%26c"},
        {"https://m.example.com", 443, "", "\xC4\xE3",
         "https://m.example.com:443/mailmain?type=login&md5sid=KEY&uid=me&domain=example.com&loginclass=corvel."
         "customer.viewmsg.Login_MainPage&style=enterprise&tagsymbol=msglist&mbtype=%C4%E3"},
    };
    for (const auto& c : cases) {
        char* url = BuildWebmailFolderUrl(c.host, c.port, c.prefix, "KEY", "me", "example.com", c.folder);
        ASSERT_NE(nullptr, url);
        EXPECT_STREQ(c.want, url);
        free(url);
    }
    EXPECT_EQ(nullptr, BuildWebmailFolderUrl(NULL, 80, "", "KEY", "me", "d", "f"));
    EXPECT_EQ(nullptr, BuildWebmailFolderUrl("h", 80, "", NULL, "me", "d", "f"));
}

// The mailbox address stops after the style parameter. The uid value is encoded, so & and = in it
// stay data.
TEST(TreeActionsTest, WebmailMailboxAddresses)
{
    const struct {
        const char* host;
        const char* prefix;
        const char* node;
        const char* want;
    } cases[] = {
        {"mail.example.com", "/wm", "me",
         "http://mail.example.com:80/wm/mailmain?type=login&md5sid=KEY&uid=me&domain=example.com&style=enterprise"},
        {"Http://mail.example.com", NULL, "me",
         "Http://mail.example.com:80/mailmain?type=login&md5sid=KEY&uid=me&domain=example.com&style=enterprise"},
        // An account text cannot add parameters of its own.
        {"mail.example.com", "", "me&uid=boss",
         "http://mail.example.com:80/mailmain?type=login&md5sid=KEY&uid=me%26uid%3Dboss&domain=example.com"
         "&style=enterprise"},
    };
    for (const auto& c : cases) {
        char* url = BuildWebmailMailboxUrl(c.host, 80, c.prefix, "KEY", c.node, "example.com");
        ASSERT_NE(nullptr, url);
        EXPECT_STREQ(c.want, url);
        free(url);
    }
    EXPECT_EQ(nullptr, BuildWebmailMailboxUrl(NULL, 80, "", "KEY", "me", "d"));
    EXPECT_EQ(nullptr, BuildWebmailMailboxUrl("h", 80, "", NULL, "me", "d"));
}

// The reset is needed because it sets the account jid this compares against. The match ignores
// case and a resource after '/', but a shorter or longer domain does not match.
TEST(TreeActionsTest, OwnJidIgnoresCaseAndResource)
{
    TreesTestReset();
    EXPECT_TRUE(TreeIsOwnJid(TEST_OWN_JID));
    EXPECT_TRUE(TreeIsOwnJid("ME@Example.COM"));
    EXPECT_TRUE(TreeIsOwnJid("me@example.com/VantriClient"));
    EXPECT_FALSE(TreeIsOwnJid("me@example.co"));
    EXPECT_FALSE(TreeIsOwnJid("me@example.com.cn"));
    EXPECT_FALSE(TreeIsOwnJid(NULL));
}

// The horizontal offset is -hPos (-30), and a range up to hMax=399 is 400 px wide. A range
// narrower than the client keeps the client's 200. The vertical offset is -vPos rows of 25 (-3 *
// 25 = -75). A range that fits the client, or the 0..200 range, keeps height 300 and offset 0.
TEST(TreeBtLayoutTest, OffsetsAndContentSizes)
{
    CRect client(0, 0, 200, 300);
    const struct {
        const char* name;
        BOOL hasH;
        int hPos, hMax;
        BOOL hasV;
        int vPos, vMin, vMax;
        int offsetX, width, offsetY, height;
    } cases[] = {
        {"no bars", FALSE, 0, 0, FALSE, 0, 0, 0, 0, 200, 0, 300},
        {"horizontal range wider", TRUE, 30, 399, FALSE, 0, 0, 0, -30, 400, 0, 300},
        {"horizontal range narrower", TRUE, 0, 99, FALSE, 0, 0, 0, 0, 200, 0, 300},
        {"vertical range taller", FALSE, 0, 0, TRUE, 3, 0, 20, 0, 200, -75, 26 * 22},
        {"vertical range 0..200 counts as 0", FALSE, 0, 0, TRUE, 0, 0, 200, 0, 200, 0, 300},
        {"vertical range within the client", FALSE, 0, 0, TRUE, 0, 0, 5, 0, 200, 0, 300},
    };
    for (const auto& c : cases) {
        TreeBtLayout l = TreeBtComputeLayout(client, c.hasH, c.hPos, c.hMax, c.hasV, c.vPos, c.vMin, c.vMax, 25);
        EXPECT_EQ(c.offsetX, l.offsetX) << c.name;
        EXPECT_EQ(c.width, l.contentWidth) << c.name;
        EXPECT_EQ(c.offsetY, l.offsetY) << c.name;
        EXPECT_EQ(c.height, l.contentHeight) << c.name;
    }
}

} // namespace
