/*
 * text_style.cpp - the style a writer is given (see text_style.h).
 */
#include "docformat/text_style.h"

namespace DoxEngine {

TextStyle::TextStyle()
    : justification(DOX_JUSTIFY_NONE), bold(0), italic(0), underline(0), redUnset(1), greenUnset(1),
      blueUnset(1), red(0), green(0), blue(0)
{
}

bool SameColour(const TextStyle& a, const TextStyle& b)
{
    // When neither style has a colour, their red, green and blue values are ignored.
    if (a.HasColour() != b.HasColour())
        return false;
    if (!a.HasColour())
        return true;
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool operator==(const TextStyle& a, const TextStyle& b)
{
    // Flags are compared as booleans through !, so bold values 1 and 2 count as equal.
    if (a.justification != b.justification || !a.bold != !b.bold || !a.italic != !b.italic ||
        !a.underline != !b.underline)
        return false;
    if (!a.redUnset != !b.redUnset || !a.greenUnset != !b.greenUnset || !a.blueUnset != !b.blueUnset)
        return false;
    // When the unset flags match, either both styles have a colour or neither does. So colour
    // values are compared only in the first case.
    if (a.HasColour() && b.HasColour())
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    return true;
}

}  // namespace DoxEngine
