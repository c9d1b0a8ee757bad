/*
 * chat_card_layout.h - where the parts of the chat window's contact card
 * stand in the narrow and the wide side area: four labels and four fields
 * whose first two rows grow with their text, the frame picture, the avatar,
 * the four frame lines and the name button centred under the picture.
 * Places in the skin's coordinates (negative: from the right edge). Pure;
 * any thread. CChat::LayoutContactCard puts the card there.
 */
#ifndef VANTRI_CONVERSATION_CHAT_CARD_LAYOUT_H
#define VANTRI_CONVERSATION_CHAT_CARD_LAYOUT_H

#include <windows.h>

struct ChatCardLayout {
    RECT labels[4];  // the labels of the rows, in row order
    RECT fields[4];  // the fields beside them
    POINT frame;     // the frame picture's top left
    RECT avatar;     // the avatar picture
    RECT lines[4];   // the frame lines, in element order
    RECT nameButton; // the peer's name
};

// The card for the wide (or narrow) side area, the first two fields
// holding firstBytes and secondBytes of GBK text (a row more for every 29,
// narrow 14, bytes) and a name of nameBytes (8 pixels each) into *out.
void ChatCardLayoutMake(bool wide, int firstBytes, int secondBytes, int nameBytes, ChatCardLayout* out);

#endif
