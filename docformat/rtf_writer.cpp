/*
 * rtf_writer.cpp - the minimal RTF writer (see rtf_writer.h).
 */
#include "docformat/rtf_writer.h"

namespace DoxEngine {

RtfWriter::RtfWriter(std::ostream& out, const Logger& logger) : out_(out), logger_(logger)
{
    out_.Put("{\\rtf\\ansi{");
}

RtfWriter::~RtfWriter()
{
    out_.Put("}}");
}

void RtfWriter::WriteChar(int* code)
{
    static const char HEX[] = "0123456789abcdef";
    int c = *code;
    if (c >= 128)
        return;
    if (c < 0) {
        /* A code-page byte: RTF text is 7-bit, so it travels as \'xx. */
        unsigned char byte = (unsigned char)c;
        out_.Put("\\'");
        out_.Put(HEX[byte >> 4]);
        out_.Put(HEX[byte & 15]);
        return;
    }
    if (c == '\\' || c == '{' || c == '}')
        out_.Put('\\');
    out_.Put((char)c);
}

void RtfWriter::WriteParagraph(int kind)
{
    out_.Put(kind == DOX_PARA_DOUBLE ? "\\par\r\n\\par\r\n" : "\\par\r\n");
}

void RtfWriter::WriteTableEvent(int) {}

void RtfWriter::SetStyle(const TextStyle& style)
{
    if (style == written_)
        return;
    out_.Put("}{");
    if (style.bold)
        out_.Put("\\b ");
    if (style.italic)
        out_.Put("\\i ");
    if (style.underline)
        out_.Put("\\ul ");
    written_ = style;
}

}  // namespace DoxEngine
