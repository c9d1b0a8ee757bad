/*
 * rtf_reader.h - the RTF reader (reader id 1).
 *
 * A small RTF subset reader made to extract text: it takes one character per
 * Read call; text becomes WriteChar, control words are looked up in a
 * keyword table and handled by RtfBaseHandler objects (rtf_handlers.h),
 * braces save and restore the current RtfStyle, and text inside table
 * paragraphs opens tables, rows and cells lazily. \'xx bytes are decoded
 * by the code page of their run's font (its \fcharset in the font table,
 * else the document's \ansicpg, else GBK) and written as GBK. Pictures,
 * style sheets and other destinations are skipped; unknown words are reported to
 * the logger and ignored. Used through ConvertRtfToText for every incoming
 * RTF chat body, on the UI thread.
 *
 * Nothing in the input fails the reader: it ends with what was written when
 * the input ends, however malformed. Memory stays proportional to the input
 * (nested groups that share one style cost one stack entry).
 */
#ifndef VANTRI_DOCFORMAT_RTF_READER_H
#define VANTRI_DOCFORMAT_RTF_READER_H

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docformat/char_input.h"
#include "docformat/doc_interfaces.h"
#include "docformat/rtf_handlers.h"
#include "docformat/rtf_style.h"

namespace DoxEngine {

class RtfReader : public ReadInterface {
public:
    RtfReader(std::istream& in, WriterInterface& writer, const Logger& logger);
    ~RtfReader() override;

    bool Read() override;

    /* --- for the control-word handlers --- */

    /* Next input character (0-255) in *c; false at end of input. */
    bool GetChar(int* c) { return input_.Get(c); }
    /* Gives c back to the next GetChar (one character). */
    void PutBack(int c) { input_.PutBack(c); }

    const TextStyle& GetTextStyle() const { return current_->textStyle; }
    /* Stores style in the current style and passes it to the writer. */
    void SetTextStyle(const TextStyle& style);
    const RtfStyle& GetStyle() const { return *current_; }
    /* Replaces the current style and passes its text style to the writer. */
    void SetStyle(const RtfStyle& style);
    /* The current style for a change in place; call StyleChanged after. */
    RtfStyle& EditStyle();
    /* Passes the current text style to the writer. */
    void StyleChanged() { writer_.SetStyle(current_->textStyle); }

    /* Skips the rest of the current group, its closing brace included. */
    void SkipGroup();
    /* Reads \colortbl entries up to the group's closing brace, which ends
       the group on the style stack; the entries join the style current
       after it, so the table stays in effect. */
    void ReadColourTable();

    /* Writes text code: opens the table state first and honours the
       fallback skip that follows a \u character. */
    void WriteText(int code);
    /* Writes Unicode character number n (\u) as GBK bytes; when it has
       none, the fallback text that follows is written instead. */
    void WriteUnicode(int n);

    /* Reads \fonttbl up to the group's closing brace (skipped as any
       destination is) and keeps each font's code page from its
       \fcharset; a font without one (or with the default set) takes the
       document's code page. */
    void ReadFontTable();
    /* \deff: the font of runs that name none. */
    void SetDefaultFont(int font) { defaultFont_ = font; }
    /* \ansicpg: the code page of runs whose font names no character set. */
    void SetDocumentCodePage(int codePage);

    WriterInterface& Writer() { return writer_; }

    bool inTable;  /* table events 0 and 3/1 were emitted and 5 not yet */
    bool rowOpen;  /* a row is begun and not ended */
    bool cellOpen; /* a cell is begun and not ended */

private:
    /* Opens or closes table parts before text (see UpdateTableState). */
    void BeforeText()
    {
        if (inTable || current_->intbl != 0 || current_->cols != 0)
            UpdateTableState();
    }
    void ReadControlWord();
    void ReadHexEscape(int first);
    /* The code page of the current run's \'xx bytes. */
    int RunCodePage() const;
    /* Writes a \'xx byte of the current run as GBK text; a lead byte of a
       double-byte code page waits for its trail byte in pendingLead_. */
    void WriteRunByte(int byte);
    /* Writes one UTF-16 character as its GBK bytes, "?" when GBK has none. */
    void WriteWideAsGbk(wchar_t wide);
    void Dispatch();
    void UpdateTableState();

    CharInput input_;
    WriterInterface& writer_;
    Logger logger_;
    RtfKeywordTable keywords_;
    /* Saved styles with a repeat count: "{{{" saves one style three times. */
    std::vector<std::pair<std::shared_ptr<RtfStyle>, size_t>> stack_;
    std::shared_ptr<RtfStyle> current_; /* copied before a change while saved */
    std::shared_ptr<RtfStyle> spare_;   /* a dropped style, reused by the next copy */
    int fallbackSkip_;                  /* fallback characters still to drop */
    std::vector<std::pair<int, int>> fontCodePages_; /* (font number, code page) of the font table */
    int defaultFont_;                   /* \deff, -1 when not given */
    int documentCodePage_;              /* \ansicpg, GBK when not given */
    int pendingLead_;                   /* a lead byte waiting for its trail, -1 when none */
    std::string word_;                  /* the control word being read */
};

}  // namespace DoxEngine

#endif
