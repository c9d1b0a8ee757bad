// The contact card's places in the narrow and the wide side area, without
// any window: rows that grow with the first two fields' text, the frame,
// avatar and lines of each form, the name button centred on its text.
#include <gtest/gtest.h>

#include "conversation/chat_card_layout.h"

namespace {

// Compares all four edges one by one, so a rectangle that is shifted or resized by any amount
// fails the check.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct RowCase {
    bool wide;
    int first, second;
    RECT label1, field0, field1, label3;
};

TEST(ChatCardLayout, RowsGrowWithTheFirstTwoFields)
{
    // Each extra line adds 15 pixels and pushes the rows below it down. For example, narrow with
    // 14 first bytes moves field0's bottom from 267 to 282, and label1 and label3 move 15 with it.
    // Wide with 58 second bytes gives field1 two extra lines (299..314 becomes 314..359, after the
    // 15 from the first field).
    const RowCase cases[] = {
        // narrow: a line more every 14 bytes
        {false, 0, 0, {-139, 278, -109, 293}, {-105, 252, -15, 267}, {-105, 277, -15, 292}, {-139, 328, -109, 348}},
        {false, 13, 13, {-139, 278, -109, 293}, {-105, 252, -15, 267}, {-105, 277, -15, 292}, {-139, 328, -109, 348}},
        {false, 14, 0, {-139, 293, -109, 308}, {-105, 252, -15, 282}, {-105, 292, -15, 307}, {-139, 343, -109, 363}},
        {false, 0, 28, {-139, 278, -109, 293}, {-105, 252, -15, 267}, {-105, 277, -15, 322}, {-139, 358, -109, 378}},
        // wide: every 29 bytes
        {true, 28, 0, {-269, 300, -239, 315}, {-235, 274, -71, 289}, {-235, 299, -71, 314}, {-269, 350, -239, 370}},
        {true, 29, 58, {-269, 315, -239, 330}, {-235, 274, -71, 304}, {-235, 314, -71, 359}, {-269, 395, -239, 415}},
    };
    for (const RowCase& c : cases) {
        ChatCardLayout card;
        // Passes zero name bytes because this test does not check the name button.
        ChatCardLayoutMake(c.wide, c.first, c.second, 0, &card);
        EXPECT_TRUE(Same(c.label1, card.labels[1])) << c.wide << " " << c.first << " " << c.second;
        EXPECT_TRUE(Same(c.field0, card.fields[0])) << c.wide << " " << c.first << " " << c.second;
        EXPECT_TRUE(Same(c.field1, card.fields[1])) << c.wide << " " << c.first << " " << c.second;
        EXPECT_TRUE(Same(c.label3, card.labels[3])) << c.wide << " " << c.first << " " << c.second;
        // The first label's top stays put whatever the byte counts: 253 narrow, 275 wide.
        EXPECT_EQ(card.labels[0].top, c.wide ? 275 : 253);
    }
}

struct CardFormCase {
    bool wide;
    int nameBytes;
    POINT frame;
    RECT avatar, line0, nameButton;
};

TEST(ChatCardLayout, FrameAvatarLinesAndName)
{
    // The avatar sits 5 pixels inside the frame's corner. The name button keeps the same centre
    // and grows 8 pixels per byte: 0 bytes give zero width at -78, 10 give -118..-38, and 3 wide
    // give -191..-167.
    const CardFormCase cases[] = {
        {false, 0, {-122, 106}, {-117, 111, -41, 187}, {-132, 122, -131, 214}, {-78, 225, -78, 246}},
        {false, 10, {-122, 106}, {-117, 111, -41, 187}, {-132, 122, -131, 214}, {-118, 225, -38, 246}},
        {true, 3, {-220, 128}, {-215, 133, -139, 209}, {-230, 135, -229, 236}, {-191, 247, -167, 268}},
    };
    for (const CardFormCase& c : cases) {
        ChatCardLayout card;
        // Leaves both fields empty so the rows stay at their base places.
        ChatCardLayoutMake(c.wide, 0, 0, c.nameBytes, &card);
        EXPECT_EQ(c.frame.x, card.frame.x);
        EXPECT_EQ(c.frame.y, card.frame.y);
        EXPECT_TRUE(Same(c.avatar, card.avatar)) << c.wide;
        EXPECT_TRUE(Same(c.line0, card.lines[0])) << c.wide;
        EXPECT_TRUE(Same(c.nameButton, card.nameButton)) << c.wide << " " << c.nameBytes;
    }
}

} // namespace
