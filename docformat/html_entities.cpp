/*
 * html_entities.cpp - the named character entities (see html_entities.h).
 */
#include "docformat/html_entities.h"

namespace DoxEngine {

/* Latin-1 entity names in code order, starting at 160. */
static const char* const LATIN1_NAMES[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Adds rather than replaces: existing keys with these names are overwritten and any other entries
// stay. Index i of the Latin-1 table maps to code 160 + i, so entry 0 "nbsp" becomes 160 and entry
// 95 "yuml" becomes 255.
void HtmlAddEntities(std::map<std::string, int>& table)
{
    for (int i = 0; i < 96; i++)
        table[LATIN1_NAMES[i]] = 160 + i;
    // The four markup entities lie below 128, so the reader passes them to WriteChar as plain
    // ASCII codes; "&amp;" reaches the writer as 38, the character '&'.
    table["quot"] = 34;
    table["amp"] = 38;
    table["lt"] = 60;
    table["gt"] = 62;
}

}  // namespace DoxEngine
