/*
 * rtf_writer.cpp - the minimal RTF writer (see rtf_writer.h).
 */
#include "docformat/rtf_writer.h"

#include <windows.h>

namespace DoxEngine {

RtfWriter::RtfWriter(std::ostream& out, const Logger& logger) : out_(out), logger_(logger), leadByte_(-1)
{
    // The constructor opens both the document group and an inner style group. SetStyle closes and
    // reopens only the inner group, and the destructor closes both, so the braces balance however
    // often the style changes.
    out_.Put("{\\rtf\\ansi{");
}

RtfWriter::~RtfWriter()
{
    // A lead byte still held at the end has no trail byte coming, so it goes out as a \'xx escape
    // before the closing braces.
    FlushLeadByte();
    out_.Put("}}");
}

void RtfWriter::PutHexEscape(unsigned char byte)
{
    static const char HEX[] = "0123456789abcdef";
    out_.Put("\\'");
    out_.Put(HEX[byte >> 4]);
    out_.Put(HEX[byte & 15]);
}

void RtfWriter::FlushLeadByte()
{
    if (leadByte_ >= 0)
        PutHexEscape((unsigned char)leadByte_);
    leadByte_ = -1;
}

void RtfWriter::WriteChar(int* code)
{
    int c = *code;
    if (c >= 128)
        return;
    /* A "\ansi" document takes \'xx bytes as Windows-1252, so a GBK
       character (lead byte 0x81-0xFE, trail byte 0x40-0xFE) travels as its
       Unicode number. */
    if (leadByte_ >= 0 && (c < 0 || (c >= 0x40 && c <= 0x7E))) {
        // The pair is converted only when a lead byte is held and c could be a trail byte. With
        // MB_ERR_INVALID_CHARS a pair that forms no character fails, so both bytes fall through to
        // the escape paths below.
        char pair[2] = {(char)leadByte_, (char)c};
        WCHAR wide = 0;
        if (MultiByteToWideChar(DOX_TEXT_CODE_PAGE, MB_ERR_INVALID_CHARS, pair, 2, &wide, 1) == 1) {
            leadByte_ = -1;
            out_.Put("\\u");
            out_.PutInt((short)wide); /* RTF numbers are signed 16-bit */
            out_.Put('?');
            return;
        }
    }
    FlushLeadByte();
    // A negative code is a byte from 0x80 to 0xFF seen as a signed char. A lead byte is held for
    // the next call, and any other such byte is escaped at once.
    if (c < 0) {
        unsigned char byte = (unsigned char)c;
        if (IsDBCSLeadByteEx(DOX_TEXT_CODE_PAGE, byte))
            leadByte_ = byte;
        else
            PutHexEscape(byte);
        return;
    }
    if (c == '\\' || c == '{' || c == '}')
        out_.Put('\\');
    out_.Put((char)c);
}

void RtfWriter::WriteParagraph(int kind)
{
    FlushLeadByte();
    out_.Put(kind == DOX_PARA_DOUBLE ? "\\par\r\n\\par\r\n" : "\\par\r\n");
}

void RtfWriter::WriteTableEvent(int) {}

void RtfWriter::SetStyle(const TextStyle& style)
{
    if (style == written_)
        return;
    FlushLeadByte();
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
