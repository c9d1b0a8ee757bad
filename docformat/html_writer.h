/*
 * html_writer.h - the simple HTML writer (writer id 2).
 *
 * Writes an HTML and BODY frame, text with &amp; &lt; &gt; escaped, runs of
 * white space kept with &nbsp;, character numbers as numeric references,
 * paragraphs as <br>, tables as table, tr and td tags. Style changes are
 * deferred: SetStyle only records the wanted style, and the tags that turn
 * the open formatting (b, i, u, font color, div align) into the wanted one
 * are written just before the next character, so a run of style changes
 * without text in between writes nothing.
 */
#ifndef VANTRI_DOCFORMAT_HTML_WRITER_H
#define VANTRI_DOCFORMAT_HTML_WRITER_H

#include "docformat/doc_interfaces.h"
#include "docformat/out_sink.h"

namespace DoxEngine {

class HtmlWriter : public WriterInterface {
public:
    HtmlWriter(std::ostream& out, const Logger& logger);
    ~HtmlWriter() override;

    void WriteChar(int* code) override;
    void WriteParagraph(int kind) override;
    void WriteTableEvent(int event) override;
    void SetStyle(const TextStyle& style) override;

private:
    /* Writes the tags that turn formatting `from` into `to`. */
    void Transition(const TextStyle& from, const TextStyle& to);
    /* Closes every open tag; the wanted style is kept for ReopenAll. */
    void CloseAll();
    /* Opens the tags of the wanted style. */
    void ReopenAll();

    OutSink out_;
    Logger logger_;
    TextStyle wanted_;  /* the latest SetStyle */
    TextStyle written_; /* what the open tags express */
    bool pending_;      /* wanted_ waits for the next character */
    int spaceRun_;      /* white-space characters written in a row */
};

}  // namespace DoxEngine

#endif
