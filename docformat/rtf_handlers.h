/*
 * rtf_handlers.h - the RTF control-word handlers.
 *
 * Each keyword the RTF reader understands has a stateless handler object;
 * the reader's keyword table (built by RtfAddHandlers in its constructor)
 * maps the keyword to it, and a control word calls Handle(reader, parameter)
 * with the word's numeric parameter (1 when it has none). All state lives in
 * the reader. Two ways of changing formatting are used: a text-style change
 * edits the reader's TextStyle, and a style change edits the whole current
 * RtfStyle (the reader copies it first when a brace saved it); both pass
 * the result to the writer.
 */
#ifndef VANTRI_DOCFORMAT_RTF_HANDLERS_H
#define VANTRI_DOCFORMAT_RTF_HANDLERS_H

#include <memory>
#include <string_view>
#include <unordered_map>

namespace DoxEngine {

class RtfReader;

class RtfBaseHandler {
public:
    virtual ~RtfBaseHandler() {}
    virtual void Handle(RtfReader& reader, int parameter) = 0;
};

/* Keyword (exact case, no backslash) to handler; keys are string literals. */
typedef std::unordered_map<std::string_view, std::shared_ptr<RtfBaseHandler>> RtfKeywordTable;

/* \par: a single paragraph break. */
class ParHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \*, \pict, \stylesheet and other destinations: skip the group. */
class DestinationHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \colortbl: read the colour table. */
class ColorTblHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \sbknone: ends the cell and row of a column section, else a paragraph. */
class SbknoneHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \cols: the section's column count. */
class ColsHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \cell and \sbkcol: ends the open cell. */
class CellHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \row: ends the open cell and row. */
class RowHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* Control symbols and typographic words that write one character code. */
template <int CODE>
class CharHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};
typedef CharHandler<92> BackslashHandler;
typedef CharHandler<123> OpeningBraceHandler;
typedef CharHandler<125> ClosingBraceHandler;
typedef CharHandler<59> SemiColonHandler;
/* Windows-1252 positions: plain text drops them, HTML writes references. */
typedef CharHandler<145> LQuoteHandler;
typedef CharHandler<146> RQuoteHandler;
typedef CharHandler<147> LDblQuoteHandler;
typedef CharHandler<148> RDblQuoteHandler;
typedef CharHandler<149> BulletHandler;
typedef CharHandler<150> EnDashHandler;
typedef CharHandler<151> EmDashHandler;

class BoldHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

class ItalicHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

class UnderlineHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

class NoUnderlineHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \plain: no emphasis, automatic colour, not a table paragraph. */
class PlainHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

class LeftJustifyHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

class RightJustifyHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

class CentreJustifyHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

class IntblHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \trowd: a table row starts; its paragraphs are table paragraphs (some
   writers, Wine's rich edit among them, do not mark them with \intbl). */
class TrowdHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \pard: not a table paragraph, no justification. */
class PardHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \cf: text colour from the colour table. */
class CfHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \u: a Unicode character, written as GBK bytes. */
class UnicodeHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \uc: how many fallback characters follow each \u. */
class UnicodeSkipHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \fonttbl: read the fonts' character sets, which say how a run's \'xx
   bytes are decoded. */
class FontTableHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \f: the run's font. */
class FontHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \deff: the default font. */
class DefaultFontHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* \ansicpg: the document's code page. */
class AnsiCodePageHandler : public RtfBaseHandler {
public:
    void Handle(RtfReader& reader, int parameter) override;
};

/* Fills an RTF reader's keyword table, one handler object per entry. */
void RtfAddHandlers(RtfKeywordTable& table);

}  // namespace DoxEngine

#endif
