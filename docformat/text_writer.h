/*
 * text_writer.h - the plain-text writer (writer id 3).
 *
 * The only writer the client selects: ConvertRtfToText turns every incoming
 * RTF chat body into plain text with it. Characters below 128 (code-page
 * bytes included) are written as their byte, character numbers of 128 and
 * more are dropped; paragraphs become LF; tables are drawn with bars and
 * dash lines. Styles are ignored.
 */
#ifndef VANTRI_DOCFORMAT_TEXT_WRITER_H
#define VANTRI_DOCFORMAT_TEXT_WRITER_H

#include "docformat/doc_interfaces.h"
#include "docformat/out_sink.h"

namespace DoxEngine {

class TextWriter : public WriterInterface {
public:
    TextWriter(std::ostream& out, const Logger& logger);

    void WriteChar(int* code) override;
    void WriteParagraph(int kind) override;
    void WriteTableEvent(int event) override;
    void SetStyle(const TextStyle& style) override;

private:
    OutSink out_;
    Logger logger_;
    bool inTable_; /* between table events 0 and 5 */
};

}  // namespace DoxEngine

#endif
