/*
 * text_writer.cpp - the plain-text writer (see text_writer.h).
 */
#include "docformat/text_writer.h"

namespace DoxEngine {

// Each table row starts with this rule, and the table end writes it once more to close the table,
// so a table with N rows prints N+1 rules.
static const char TABLE_RULE[] = "-----------------------------------\r\n"; /* 35 dashes */

TextWriter::TextWriter(std::ostream& out, const Logger& logger) : out_(out), logger_(logger), inTable_(false) {}

void TextWriter::WriteChar(int* code)
{
    // Codes of 128 and above write nothing. For example, 65 writes 'A' and 0x4E2D is dropped.
    if (*code < 128)
        out_.Put((char)*code);
}

void TextWriter::WriteParagraph(int kind)
{
    // Paragraph breaks are suppressed inside a table, so the cells of a row stay on one line
    // between the row's rule and its closing bar.
    if (inTable_)
        return;
    out_.Put(kind == DOX_PARA_DOUBLE ? "\n\n" : "\n");
}

void TextWriter::WriteTableEvent(int event)
{
    // Two cells "a" and "b" in one row come out as the rule, then "| a | b |" and CRLF. Event
    // values not listed here write nothing.
    switch (event) {
    case DOX_TABLE_BEGIN:
        out_.Put("\r\n");
        inTable_ = true;
        break;
    case DOX_CELL_BEGIN:
        out_.Put("| ");
        break;
    case DOX_CELL_END:
        out_.Put(' ');
        break;
    case DOX_ROW_BEGIN:
        out_.Put(TABLE_RULE);
        break;
    case DOX_ROW_END:
        out_.Put("|\r\n");
        break;
    case DOX_TABLE_END:
        out_.Put(TABLE_RULE);
        // Clearing the flag lets paragraph breaks after the table be written again.
        inTable_ = false;
        break;
    }
}

void TextWriter::SetStyle(const TextStyle&) {}

}  // namespace DoxEngine
