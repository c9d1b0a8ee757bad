/*
 * html_writer.cpp - the simple HTML writer (see html_writer.h).
 */
#include "docformat/html_writer.h"

namespace DoxEngine {

// The frame opens here and the destructor closes it, so the output is complete only once the
// writer is destroyed.
HtmlWriter::HtmlWriter(std::ostream& out, const Logger& logger)
    : out_(out), logger_(logger), pending_(false), spaceRun_(0)
{
    out_.Put("<HTML>\r\n");
    out_.Put("<BODY>\r\n");
}

HtmlWriter::~HtmlWriter()
{
    // Closes the tags still open; a style that was set but never reached by a character opens
    // nothing.
    Transition(written_, TextStyle());
    out_.Put("</BODY>\r\n");
    out_.Put("</HTML>\r\n");
}

static bool IsHtmlSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

static int ShownJustification(int justification)
{
    return justification == DOX_JUSTIFY_NONE ? DOX_JUSTIFY_LEFT : justification;
}

void HtmlWriter::Transition(const TextStyle& from, const TextStyle& to)
{
    static const char HEX[] = "0123456789ABCDEF";
    if (from.bold && !to.bold)
        out_.Put("</b>");
    if (from.italic && !to.italic)
        out_.Put("</i>");
    if (from.underline && !to.underline)
        out_.Put("</u>");
    // A div was opened only for a justification in the CENTRE to FULL range, so only those close
    // one.
    if (from.justification >= DOX_JUSTIFY_CENTRE && from.justification <= DOX_JUSTIFY_FULL &&
        from.justification != to.justification)
        out_.Put("</div>");
    bool colourChanges = !SameColour(from, to);
    if (from.HasColour() && colourChanges)
        out_.Put("</font>");
    if (to.HasColour() && colourChanges) {
        out_.Put("<font color=");
        // Each component becomes two upper-case hex digits from its low eight bits: red 255, green
        // 128, blue 0 gives color=FF8000.
        const int parts[3] = {to.red, to.green, to.blue};
        for (int part : parts) {
            out_.Put(HEX[(part >> 4) & 15]);
            out_.Put(HEX[part & 15]);
        }
        out_.Put('>');
    }
    if (to.bold && !from.bold)
        out_.Put("<b>");
    if (to.italic && !from.italic)
        out_.Put("<i>");
    if (to.underline && !from.underline)
        out_.Put("<u>");
    // NONE and LEFT compare equal here, so switching between them writes no div.
    if (ShownJustification(from.justification) != ShownJustification(to.justification)) {
        if (to.justification == DOX_JUSTIFY_CENTRE)
            out_.Put("<div align=center>");
        else if (to.justification == DOX_JUSTIFY_RIGHT)
            out_.Put("<div align=right>");
        else if (to.justification == DOX_JUSTIFY_FULL)
            out_.Put("<div align=justify>");
    }
}

void HtmlWriter::CloseAll()
{
    /* Only what is open gets closed; a change still pending was never opened. */
    TextStyle none;
    // wanted_ stays untouched for the next ReopenAll.
    Transition(written_, none);
    written_ = none;
    pending_ = false;
}

void HtmlWriter::ReopenAll()
{
    Transition(written_, wanted_);
    written_ = wanted_;
    pending_ = false;
}

void HtmlWriter::WriteChar(int* code)
{
    int c = *code;
    if (pending_)
        ReopenAll();
    // 233 becomes "&#233;". Negative code-page bytes fall through to the char write below, so -60
    // is written as the char with that value.
    if (c >= 128) {
        spaceRun_ = 0;
        out_.Put("&#");
        out_.PutInt(c);
        out_.Put(';');
        return;
    }
    if (IsHtmlSpace(c)) {
        // The first white-space character is written as is and each following one as "&nbsp;":
        // three spaces give " &nbsp;&nbsp;".
        if (spaceRun_ > 0)
            out_.Put("&nbsp;");
        else
            out_.Put((char)c);
        spaceRun_++;
        return;
    }
    spaceRun_ = 0;
    if (c == '&')
        out_.Put("&amp;");
    else if (c == '<')
        out_.Put("&lt;");
    else if (c == '>')
        out_.Put("&gt;");
    else
        out_.Put((char)c);
}

void HtmlWriter::WriteParagraph(int kind)
{
    // DOX_PARA_DOUBLE writes nothing.
    if (kind == DOX_PARA_SINGLE)
        out_.Put("\r\n<br>");
}

void HtmlWriter::WriteTableEvent(int event)
{
    switch (event) {
    case DOX_TABLE_BEGIN:
        // Formatting is closed before the table and before each cell end, and reopened at each
        // cell begin.
        CloseAll();
        out_.Put("<table>");
        break;
    case DOX_CELL_BEGIN:
        out_.Put("<td>");
        ReopenAll();
        break;
    case DOX_CELL_END:
        CloseAll();
        out_.Put("</td>");
        break;
    case DOX_ROW_BEGIN:
        out_.Put("<tr>");
        break;
    case DOX_ROW_END:
        out_.Put("</tr>\r\n");
        break;
    case DOX_TABLE_END:
        out_.Put("</table>\r\n");
        // The wanted style comes back after the table, as it does at each cell begin.
        ReopenAll();
        break;
    }
}

void HtmlWriter::SetStyle(const TextStyle& style)
{
    // Consecutive calls collapse into one transition from written_ at the next WriteChar.
    wanted_ = style;
    pending_ = true;
}

}  // namespace DoxEngine
