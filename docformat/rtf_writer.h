/*
 * rtf_writer.h - the minimal RTF writer (writer id 1).
 *
 * Writes "{\rtf\ansi{" at construction and "}}" at destruction; every style
 * change closes the current group and opens one with \b, \i and \ul as
 * needed; paragraphs become \par. Colours, justification and tables are not
 * written, nor are character numbers of 128 and more. Braces and
 * backslashes of the text are escaped, and code-page (GBK) characters are
 * written as \u escapes with a "?" fallback (a byte that forms no GBK
 * character as a \'xx escape), so the output loads into a rich edit as
 * written whatever code page the reading side assumes.
 */
#ifndef VANTRI_DOCFORMAT_RTF_WRITER_H
#define VANTRI_DOCFORMAT_RTF_WRITER_H

#include "docformat/doc_interfaces.h"
#include "docformat/out_sink.h"

namespace DoxEngine {

class RtfWriter : public WriterInterface {
public:
    RtfWriter(std::ostream& out, const Logger& logger);
    ~RtfWriter() override;

    void WriteChar(int* code) override;
    void WriteParagraph(int kind) override;
    void WriteTableEvent(int event) override;
    void SetStyle(const TextStyle& style) override;

private:
    /* Writes a held GBK lead byte that no trail byte followed. */
    void FlushLeadByte();
    void PutHexEscape(unsigned char byte);

    OutSink out_;
    Logger logger_;
    TextStyle written_; /* the style last written */
    int leadByte_;      /* a GBK lead byte waiting for its trail byte, or -1 */
};

}  // namespace DoxEngine

#endif
