/*
 * text_reader.h - the plain-text reader (reader id 3).
 *
 * Passes every character of its input to the writer as a signed char value
 * (code-page bytes become -128..-1), turns LF into a single paragraph break
 * and drops CR. Registered for completeness; the client never selects it.
 */
#ifndef VANTRI_DOCFORMAT_TEXT_READER_H
#define VANTRI_DOCFORMAT_TEXT_READER_H

#include <istream>

#include "docformat/doc_interfaces.h"

namespace DoxEngine {

class TextReader : public ReadInterface {
public:
    TextReader(std::istream& in, WriterInterface& writer, const Logger& logger);

    /* Takes one character; false at end of input. */
    bool Read() override;

private:
    std::istream& in_;
    WriterInterface& writer_;
    Logger logger_;
};

}  // namespace DoxEngine

#endif
