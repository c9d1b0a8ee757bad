/*
 * text_reader.cpp - the plain-text reader (see text_reader.h).
 */
#include "docformat/text_reader.h"

namespace DoxEngine {

TextReader::TextReader(std::istream& in, WriterInterface& writer, const Logger& logger)
    : in_(in), writer_(writer), logger_(logger)
{
}

// Takes one character per call and returns true even when nothing is written. CR is dropped, so
// CRLF gives exactly one paragraph break.
bool TextReader::Read()
{
    char c;
    if (!in_.get(c))
        return false;
    if (c == '\n') {
        writer_.WriteParagraph(DOX_PARA_SINGLE);
    } else if (c != '\r') {
        int code = (signed char)c;
        writer_.WriteChar(&code);
    }
    return true;
}

}  // namespace DoxEngine
