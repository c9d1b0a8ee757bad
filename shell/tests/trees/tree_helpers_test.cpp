/*
 * The trees' plain helpers: photo pixels (gray, scaling), the webmail folder
 * address, the own-jid check, the buddy tree's layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/tests/trees/trees_test_support.h"
#include "shell/tree_actions.h"
#include "shell/tree_avatar.h"
#include "shell/tree_ctrl_bt.h"

namespace {

uint32_t Bgr(int r, int g, int b) { return (uint32_t)(b | (g << 8) | (r << 16)); }

TEST(TreeAvatarPixelsTest, GrayWeighsGreenRedBlue)
{
    const struct {
        uint32_t in;
        uint32_t gray;
    } cases[] = {{Bgr(255, 0, 0), 76}, {Bgr(0, 255, 0), 153}, {Bgr(0, 0, 255), 25}, {Bgr(255, 255, 255), 255},
                 {Bgr(0, 0, 0), 0},    {Bgr(10, 20, 30), (6 * 20 + 3 * 10 + 30) / 10}};
    for (const auto& c : cases) {
        uint32_t p = c.in | 0xFF000000u;
        TreeGrayPixels(&p, 1);
        EXPECT_EQ(c.gray | (c.gray << 8) | (c.gray << 16), p) << std::hex << c.in;
    }
}

TEST(TreeAvatarPixelsTest, ShrinkingAveragesBoxesAndOneCopies)
{
    // 54 x 40 of distinct values, halved to 27 x 20: each output pixel is the
    // integer mean of its box (checked against a direct sum).
    const int w = 54, h = 40;
    std::vector<uint32_t> src(w * h);
    for (int i = 0; i < w * h; i++)
        src[i] = Bgr(i % 251, (i * 7) % 253, (i * 13) % 255);
    int ow, oh;
    TreeScaledSize(w, h, 27.0 / 54, &ow, &oh);
    ASSERT_EQ(27, ow);
    ASSERT_EQ(20, oh);
    std::vector<uint32_t> dst(ow * oh, 0xFFFFFF);
    ASSERT_TRUE(TreeScalePixels(src.data(), w, h, 27.0 / 54, dst.data()));
    // Column 0 covers source columns 0..2, column 1 covers 3..4.
    auto mean = [&](int x0, int x1, int y0, int y1, int shift) {
        int sum = 0, n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++, n++)
                sum += (src[y * w + x] >> shift) & 0xFF;
        return (uint32_t)(sum / n);
    };
    for (int shift : {0, 8, 16}) {
        EXPECT_EQ(mean(0, 2, 0, 2, shift), (dst[0] >> shift) & 0xFF);
        EXPECT_EQ(mean(3, 4, 0, 2, shift), (dst[1] >> shift) & 0xFF);
        EXPECT_EQ(mean(3, 4, 3, 4, shift), (dst[ow + 1] >> shift) & 0xFF);
    }
    std::vector<uint32_t> copy(w * h);
    ASSERT_TRUE(TreeScalePixels(src.data(), w, h, 1.0, copy.data()));
    EXPECT_EQ(src, copy);
    EXPECT_FALSE(TreeScalePixels(src.data(), w, h, 0.0, copy.data()));
    EXPECT_FALSE(TreeScalePixels(src.data(), 0, h, 0.5, copy.data()));
}

TEST(TreeAvatarPixelsTest, EnlargingASmallPhotoKeepsAFlatColour)
{
    std::vector<uint32_t> src(9 * 9, Bgr(40, 80, 120));
    double factor = 27.0 / 9;
    int ow, oh;
    TreeScaledSize(9, 9, factor, &ow, &oh);
    ASSERT_EQ(27, ow);
    std::vector<uint32_t> dst(ow * oh, 0);
    ASSERT_TRUE(TreeScalePixels(src.data(), 9, 9, factor, dst.data()));
    for (uint32_t p : dst)
        ASSERT_EQ(Bgr(40, 80, 120), p);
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
