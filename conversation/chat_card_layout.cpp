// The contact card's places (see chat_card_layout.h).
#include "conversation/chat_card_layout.h"

// Four fixed rectangles per card width, each one pixel thick in one direction.
static const RECT kNarrowLines[4] = {
    {-132, 122, -131, 214}, {-105, 201, -13, 202}, {-27, 83, -26, 175}, {-145, 96, -53, 97}};
static const RECT kWideLines[4] = {
    {-230, 135, -229, 236}, {-203, 223, -111, 224}, {-125, 105, -124, 197}, {-243, 118, -151, 119}};

// Labels and fields: rows from y0 down, the first two a line taller for
// every divisor bytes of their text.
static void PlaceRows(bool wide, int firstBytes, int secondBytes, ChatCardLayout* out)
{
    // One extra 15-pixel line is added per divisor bytes; e.g. narrow with firstBytes 30 gives a =
    // 2, so the second label starts at y0 + 55.
    int divisor = wide ? 29 : 14;
    int a = firstBytes / divisor, d = secondBytes / divisor;
    int y0 = wide ? 275 : 253;
    int labelLeft = wide ? -269 : -139, labelRight = wide ? -239 : -109;
    int fieldLeft = wide ? -235 : -105, fieldRight = wide ? -71 : -15;
    // ad is y0 pushed down by both rows' extra lines; the last two rows stay fixed relative to it.
    int ad = y0 + 15 * (a + d);
    const int labelRows[4][2] = {
        {y0, y0 + 15}, {y0 + 15 * a + 25, y0 + 15 * a + 40}, {ad + 50, ad + 70}, {ad + 75, ad + 95}};
    const int fieldRows[4][2] = {
        {y0 - 1, y0 + 15 * a + 14}, {y0 + 15 * a + 24, ad + 39}, {ad + 51, ad + 66}, {ad + 77, ad + 92}};
    for (int i = 0; i < 4; i++) {
        out->labels[i] = RECT{labelLeft, labelRows[i][0], labelRight, labelRows[i][1]};
        out->fields[i] = RECT{fieldLeft, fieldRows[i][0], fieldRight, fieldRows[i][1]};
    }
}

void ChatCardLayoutMake(bool wide, int firstBytes, int secondBytes, int nameBytes, ChatCardLayout* out)
{
    PlaceRows(wide, firstBytes, secondBytes, out);
    out->frame = wide ? POINT{-220, 128} : POINT{-122, 106};
    out->avatar = wide ? RECT{-215, 133, -139, 209} : RECT{-117, 111, -41, 187};
    for (int i = 0; i < 4; i++)
        out->lines[i] = (wide ? kWideLines : kNarrowLines)[i];
    // 8 pixels per byte, centred on centre; the width is a multiple of 8, so halving is exact,
    // e.g. nameBytes 10 on the narrow card gives {-118,225,-38,246}.
    int width = 8 * nameBytes;
    int centre = wide ? -179 : -78;
    int top = wide ? 247 : 225;
    out->nameButton = RECT{centre - width / 2, top, centre + width / 2, top + 21};
}
