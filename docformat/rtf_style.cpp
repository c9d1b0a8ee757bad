/*
 * rtf_style.cpp - the RTF reader's formatting state (see rtf_style.h).
 */
#include "docformat/rtf_style.h"

namespace DoxEngine {

RtfStyle::RtfStyle() : intbl(0), cols(0), unicodeSkip(1) {}

RtfStyle::~RtfStyle() {}

void RtfStyle::SetColourIndex(int index)
{
    if (index < 0) {
        logger.Stream(2) << ".\\docformat\\RtfStyle" << 108 << "Index cannot be negative\n";
        return;
    }
    if ((size_t)index >= colours.size()) {
        logger.Stream(2) << ".\\docformat\\RtfStyle" << 112 << index << "is beyond bounds (" << colours.size()
                         << "\n";
        return;
    }
    const RtfColour& entry = colours[index];
    if (entry.redUnset || entry.greenUnset || entry.blueUnset) {
        textStyle.redUnset = textStyle.greenUnset = textStyle.blueUnset = 1;
        return;
    }
    textStyle.red = entry.red;
    textStyle.green = entry.green;
    textStyle.blue = entry.blue;
    textStyle.redUnset = textStyle.greenUnset = textStyle.blueUnset = 0;
}

}  // namespace DoxEngine
