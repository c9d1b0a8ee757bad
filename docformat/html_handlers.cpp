/*
 * html_handlers.cpp - the HTML tag handlers (see html_handlers.h).
 */
#include "docformat/html_handlers.h"

#include "docformat/html_reader.h"

namespace DoxEngine {

// An opening tag that does not close itself: "<td>" qualifies, "<td/>" does not.
static bool NotClosing(const HtmlTag& tag)
{
    return tag.opening && !tag.closing;
}

// An end tag such as "</td>"; a self-closing tag also has opening set, so it is excluded.
static bool ClosingOnly(const HtmlTag& tag)
{
    return tag.closing && !tag.opening;
}

/* Emits one table event: `open` for an opening tag, `close` for an end tag. */
static void TableTag(HtmlReader& reader, const HtmlTag& tag, int open, int close)
{
    // A self-closing "<tr/>" matches neither branch and emits no event.
    if (NotClosing(tag))
        reader.Writer().WriteTableEvent(open);
    else if (ClosingOnly(tag))
        reader.Writer().WriteTableEvent(close);
}

void BrHandler::Handle(HtmlReader& reader, const HtmlTag&)
{
    // The tag's flags are ignored: "<br>", "<br/>" and "</br>" each give one single break.
    reader.Writer().WriteParagraph(DOX_PARA_SINGLE);
}

void PHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    // "<p/>" also counts, since opening is set on it; "</p>" writes nothing.
    if (tag.opening)
        reader.Writer().WriteParagraph(DOX_PARA_DOUBLE);
}

void ScriptHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    // "<script/>" has closing set and so leaves the flag off. The flag is one bool, not a count,
    // so the first end tag clears it.
    reader.inScript = !tag.closing;
}

void IframeHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    reader.inIframe = !tag.closing;
}

/* Sets one emphasis flag of the reader's style: on for an opening tag. */
static void Emphasis(HtmlReader& reader, const HtmlTag& tag, unsigned char TextStyle::*flag)
{
    // Copies the style, changes one member through the pointer-to-member and hands the whole style
    // back, so the writer hears of it through SetStyle; "</b>" clears bold however many "<b>" came
    // before.
    TextStyle style = reader.GetTextStyle();
    style.*flag = !tag.closing;
    reader.SetTextStyle(style);
}

void BHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    Emphasis(reader, tag, &TextStyle::bold);
}

void IHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    Emphasis(reader, tag, &TextStyle::italic);
}

void UHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    Emphasis(reader, tag, &TextStyle::underline);
}

void DivHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    TextStyle style = reader.GetTextStyle();
    // The align value is lower-cased, so "CENTER" and "center" both give DOX_JUSTIFY_CENTRE; an
    // unknown value or no attribute keeps the current justification.
    if (NotClosing(tag)) {
        auto it = tag.attributes.find("align");
        if (it != tag.attributes.end()) {
            std::string align = it->second;
            for (char& ch : align)
                if (ch >= 'A' && ch <= 'Z')
                    ch = (char)(ch - 'A' + 'a');
            if (align == "center")
                style.justification = DOX_JUSTIFY_CENTRE;
            else if (align == "right")
                style.justification = DOX_JUSTIFY_RIGHT;
            else if (align == "justify")
                style.justification = DOX_JUSTIFY_FULL;
            else if (align == "left")
                style.justification = DOX_JUSTIFY_LEFT;
        }
    } else if (ClosingOnly(tag)) {
        // An end tag returns to no justification, not to what an enclosing div set.
        style.justification = DOX_JUSTIFY_NONE;
    }
    reader.SetTextStyle(style);
}

void CenterHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    TextStyle style = reader.GetTextStyle();
    if (NotClosing(tag))
        style.justification = DOX_JUSTIFY_CENTRE;
    else if (ClosingOnly(tag))
        style.justification = DOX_JUSTIFY_NONE;
    reader.SetTextStyle(style);
}

void LiHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    if (NotClosing(tag)) {
        // WriteChar takes a pointer, so the code needs a variable.
        int asterisk = '*';
        reader.Writer().WriteChar(&asterisk);
    } else if (ClosingOnly(tag)) {
        reader.Writer().WriteParagraph(DOX_PARA_SINGLE);
    }
}

void TableHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    TableTag(reader, tag, DOX_TABLE_BEGIN, DOX_TABLE_END);
}

void TrHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    TableTag(reader, tag, DOX_ROW_BEGIN, DOX_ROW_END);
}

void TdHandler::Handle(HtmlReader& reader, const HtmlTag& tag)
{
    TableTag(reader, tag, DOX_CELL_BEGIN, DOX_CELL_END);
}

// Each call makes a new handler, so "td" and "th" hold separate TdHandler objects.
template <class HANDLER>
static void Add(std::map<std::string, std::shared_ptr<HtmlBaseHandler>>& table, const char* name)
{
    table[name] = std::make_shared<HANDLER>();
}

// Keys are lower case to match ReadTag, which lower-cases names before the lookup.
void HtmlAddHandlers(std::map<std::string, std::shared_ptr<HtmlBaseHandler>>& table)
{
    Add<BrHandler>(table, "br");
    Add<PHandler>(table, "p");
    Add<ScriptHandler>(table, "script");
    Add<IframeHandler>(table, "iframe");
    Add<BHandler>(table, "b");
    Add<IHandler>(table, "i");
    Add<UHandler>(table, "u");
    Add<DivHandler>(table, "div");
    Add<CenterHandler>(table, "center");
    Add<LiHandler>(table, "li");
    Add<TableHandler>(table, "table");
    Add<TrHandler>(table, "tr");
    Add<TdHandler>(table, "td");
    Add<TdHandler>(table, "th");
}

}  // namespace DoxEngine
