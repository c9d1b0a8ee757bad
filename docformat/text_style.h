/*
 * text_style.h - the character and paragraph style a writer is given.
 *
 * Readers keep a current TextStyle and hand every change to the writer's
 * SetStyle; writers compare styles to decide which formatting to open or
 * close. Colour is "automatic" while any of the three unset flags is set.
 * Plain value type; used by every reader and writer of the converter.
 */
#ifndef VANTRI_DOCFORMAT_TEXT_STYLE_H
#define VANTRI_DOCFORMAT_TEXT_STYLE_H

#include "docformat/dox_logger.h"

namespace DoxEngine {

/* Paragraph justification. */
enum {
    DOX_JUSTIFY_NONE = 0,
    DOX_JUSTIFY_LEFT = 1,
    DOX_JUSTIFY_CENTRE = 2,
    DOX_JUSTIFY_RIGHT = 3,
    DOX_JUSTIFY_FULL = 4
};

struct TextStyle {
    /* The default style: no justification, no emphasis, automatic colour. */
    TextStyle();

    /* True when the colour is set (no unset flag). */
    bool HasColour() const { return !(redUnset || greenUnset || blueUnset); }

    int justification;       /* DOX_JUSTIFY_* */
    unsigned char bold;
    unsigned char italic;
    unsigned char underline;
    unsigned char redUnset;  /* set: automatic colour */
    unsigned char greenUnset;
    unsigned char blueUnset;
    int red;                 /* 0-255 */
    int green;
    int blue;
    Logger logger;
};

/*
 * Two styles differ when justification, bold, italic or underline differ,
 * when their unset flags differ, or when both have a colour and red, green
 * or blue differ. The logger is not compared.
 */
bool operator==(const TextStyle& a, const TextStyle& b);
inline bool operator!=(const TextStyle& a, const TextStyle& b) { return !(a == b); }

/* True when both have a colour and it is the same, or both have none. */
bool SameColour(const TextStyle& a, const TextStyle& b);

}  // namespace DoxEngine

#endif
