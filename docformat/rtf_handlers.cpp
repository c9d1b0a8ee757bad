/*
 * rtf_handlers.cpp - the RTF control-word handlers (see rtf_handlers.h).
 */
#include "docformat/rtf_handlers.h"

#include "docformat/rtf_reader.h"

namespace DoxEngine {

// The parameter is ignored, and a single paragraph break is written even inside a table.
void ParHandler::Handle(RtfReader& reader, int)
{
    reader.Writer().WriteParagraph(DOX_PARA_SINGLE);
}

// SkipGroup reads up to the brace that closes the group the keyword sits in, counting nested
// braces and skipping each escaped character, so none of the group's text reaches the writer.
void DestinationHandler::Handle(RtfReader& reader, int)
{
    reader.SkipGroup();
}

void ColorTblHandler::Handle(RtfReader& reader, int)
{
    reader.ReadColourTable();
}

/* Closes the open cell, and the open row too when closeRow is set. */
static void CloseTableParts(RtfReader& reader, bool closeRow)
{
    // End events go out only for parts that are open, so a repeated \cell writes one DOX_CELL_END.
    // Clearing the flags lets the reader's UpdateTableState write fresh DOX_ROW_BEGIN and
    // DOX_CELL_BEGIN events for the next table text.
    if (reader.cellOpen)
        reader.Writer().WriteTableEvent(DOX_CELL_END);
    reader.cellOpen = false;
    // With closeRow false the row stays open, so a following cell begins in the same row.
    if (!closeRow)
        return;
    if (reader.rowOpen)
        reader.Writer().WriteTableEvent(DOX_ROW_END);
    reader.rowOpen = false;
}

void SbknoneHandler::Handle(RtfReader& reader, int)
{
    // UpdateTableState treats a nonzero cols like \intbl, so the columns of a section come out as
    // table cells. Here \sbknone closes that cell and row instead of writing a paragraph.
    if (reader.GetStyle().cols != 0)
        CloseTableParts(reader, true);
    else
        reader.Writer().WriteParagraph(DOX_PARA_SINGLE);
}

void ColsHandler::Handle(RtfReader& reader, int parameter)
{
    RtfStyle& style = reader.EditStyle();
    // Stored as given: a bare \cols has parameter 1, which already counts as a column section.
    style.cols = parameter;
    reader.StyleChanged();
}

void CellHandler::Handle(RtfReader& reader, int)
{
    CloseTableParts(reader, false);
}

void RowHandler::Handle(RtfReader& reader, int)
{
    CloseTableParts(reader, true);
}

template <int CODE>
void CharHandler<CODE>::Handle(RtfReader& reader, int)
{
    reader.WriteText(CODE);
}

void BoldHandler::Handle(RtfReader& reader, int parameter)
{
    // A bare \b has parameter 1 and turns bold on; \b0 turns it off.
    reader.EditStyle().textStyle.bold = parameter != 0;
    reader.StyleChanged();
}

void ItalicHandler::Handle(RtfReader& reader, int parameter)
{
    reader.EditStyle().textStyle.italic = parameter != 0;
    reader.StyleChanged();
}

void UnderlineHandler::Handle(RtfReader& reader, int parameter)
{
    reader.EditStyle().textStyle.underline = parameter != 0;
    reader.StyleChanged();
}

void NoUnderlineHandler::Handle(RtfReader& reader, int)
{
    reader.EditStyle().textStyle.underline = 0;
    reader.StyleChanged();
}

void PlainHandler::Handle(RtfReader& reader, int)
{
    RtfStyle& style = reader.EditStyle();
    // Justification, cols and unicodeSkip are left as they were.
    style.textStyle.bold = style.textStyle.italic = style.textStyle.underline = 0;
    style.textStyle.redUnset = style.textStyle.greenUnset = style.textStyle.blueUnset = 1;
    style.intbl = 0;
    // Font -1 makes RunCodePage fall back to the default font for decoding \'xx bytes.
    style.font = -1;
    reader.StyleChanged();
}

static void Justify(RtfReader& reader, int parameter, int justification)
{
    // A zero parameter clears justification rather than applying it: \qc0 gives DOX_JUSTIFY_NONE,
    // not centred.
    reader.EditStyle().textStyle.justification = parameter != 0 ? justification : DOX_JUSTIFY_NONE;
    reader.StyleChanged();
}

void LeftJustifyHandler::Handle(RtfReader& reader, int parameter)
{
    Justify(reader, parameter, DOX_JUSTIFY_LEFT);
}

void RightJustifyHandler::Handle(RtfReader& reader, int parameter)
{
    Justify(reader, parameter, DOX_JUSTIFY_RIGHT);
}

void CentreJustifyHandler::Handle(RtfReader& reader, int parameter)
{
    Justify(reader, parameter, DOX_JUSTIFY_CENTRE);
}

void IntblHandler::Handle(RtfReader& reader, int parameter)
{
    RtfStyle& style = reader.EditStyle();
    style.intbl = parameter != 0;
    reader.StyleChanged();
}

void TrowdHandler::Handle(RtfReader& reader, int)
{
    RtfStyle& style = reader.EditStyle();
    // Sets intbl without a parameter check, so a table starts with the row's first text even
    // without \intbl.
    style.intbl = 1;
    reader.StyleChanged();
}

void PardHandler::Handle(RtfReader& reader, int)
{
    RtfStyle& style = reader.EditStyle();
    style.intbl = 0;
    style.textStyle.justification = DOX_JUSTIFY_NONE;
    reader.StyleChanged();
}

void CfHandler::Handle(RtfReader& reader, int parameter)
{
    RtfStyle& style = reader.EditStyle();
    // The raw parameter goes to SetColourIndex, which resolves it against the style's colour
    // table.
    style.SetColourIndex(parameter);
    reader.StyleChanged();
}

void UnicodeHandler::Handle(RtfReader& reader, int parameter)
{
    reader.WriteUnicode(parameter);
}

void UnicodeSkipHandler::Handle(RtfReader& reader, int parameter)
{
    RtfStyle& style = reader.EditStyle();
    style.unicodeSkip = parameter < 0 ? 0 : parameter;
    reader.StyleChanged();
}

void FontTableHandler::Handle(RtfReader& reader, int)
{
    reader.ReadFontTable();
}

void FontHandler::Handle(RtfReader& reader, int parameter)
{
    // StyleChanged is not called: the font matters only to RunCodePage when bytes are decoded, not
    // to the writer's text style.
    reader.EditStyle().font = parameter;
}

void DefaultFontHandler::Handle(RtfReader& reader, int parameter)
{
    reader.SetDefaultFont(parameter);
}

void AnsiCodePageHandler::Handle(RtfReader& reader, int parameter)
{
    // Code pages that are not positive or not valid on the system are ignored, so the previous one
    // stays.
    reader.SetDocumentCodePage(parameter);
}

template <class HANDLER>
static void Add(RtfKeywordTable& table, const char* keyword)
{
    // Every call makes its own handler object, so the keywords that share DestinationHandler each
    // get a separate instance. Adding a keyword twice keeps the later handler.
    table[keyword] = std::make_shared<HANDLER>();
}

void RtfAddHandlers(RtfKeywordTable& table)
{
    // Keys are string_views of these literals; literals live for the whole process, so the keys
    // stay valid as long as the table does.
    Add<ParHandler>(table, "par");
    Add<DestinationHandler>(table, "*");
    Add<FontTableHandler>(table, "fonttbl");
    Add<FontHandler>(table, "f");
    Add<DefaultFontHandler>(table, "deff");
    Add<AnsiCodePageHandler>(table, "ansicpg");
    Add<DestinationHandler>(table, "pict");
    Add<ColorTblHandler>(table, "colortbl");
    Add<DestinationHandler>(table, "stylesheet");
    Add<DestinationHandler>(table, "info");
    Add<DestinationHandler>(table, "xe");
    Add<DestinationHandler>(table, "header");
    Add<DestinationHandler>(table, "footer");
    Add<DestinationHandler>(table, "tc");
    Add<DestinationHandler>(table, "tcn");
    Add<DestinationHandler>(table, "nonshppict");
    Add<SbknoneHandler>(table, "sbknone");
    Add<ColsHandler>(table, "cols");
    // A column break uses the \cell handler, so it closes the current cell and keeps the row open.
    Add<CellHandler>(table, "sbkcol");
    Add<BackslashHandler>(table, "\\");
    Add<OpeningBraceHandler>(table, "{");
    Add<ClosingBraceHandler>(table, "}");
    Add<SemiColonHandler>(table, ";");
    Add<LQuoteHandler>(table, "lquote");
    Add<RQuoteHandler>(table, "rquote");
    Add<LDblQuoteHandler>(table, "ldblquote");
    Add<RDblQuoteHandler>(table, "rdblquote");
    Add<BulletHandler>(table, "bullet");
    Add<EnDashHandler>(table, "endash");
    Add<EmDashHandler>(table, "emdash");
    Add<BoldHandler>(table, "b");
    Add<ItalicHandler>(table, "i");
    Add<UnderlineHandler>(table, "ul");
    Add<NoUnderlineHandler>(table, "ulnone");
    Add<PlainHandler>(table, "plain");
    Add<LeftJustifyHandler>(table, "ql");
    Add<RightJustifyHandler>(table, "qr");
    Add<CentreJustifyHandler>(table, "qc");
    Add<IntblHandler>(table, "intbl");
    Add<RowHandler>(table, "row");
    Add<CellHandler>(table, "cell");
    Add<TrowdHandler>(table, "trowd");
    Add<PardHandler>(table, "pard");
    Add<CfHandler>(table, "cf");
    Add<UnicodeHandler>(table, "u");
    Add<UnicodeSkipHandler>(table, "uc");
}

}  // namespace DoxEngine
