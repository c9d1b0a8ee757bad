/*
 * html_reader.h - the simple HTML reader (reader id 2).
 *
 * Reads HTML one character per Read call and drives a writer: text becomes
 * WriteChar, character references and named entities become character
 * codes, and a small set of tags (html_handlers.h) changes the style, breaks
 * paragraphs and emits table events. Line breaks in the source collapse to
 * one space; text inside script and iframe elements is dropped; comments
 * and unknown tags are skipped. Registered with the converter; the client
 * never selects it. One conversion, one thread.
 */
#ifndef VANTRI_DOCFORMAT_HTML_READER_H
#define VANTRI_DOCFORMAT_HTML_READER_H

#include <istream>
#include <map>
#include <memory>
#include <string>

#include "docformat/char_input.h"
#include "docformat/doc_interfaces.h"

namespace DoxEngine {

class HtmlBaseHandler;

/* One tag as read: '<b>' is opening, '</b>' closing, '<br />' both. */
struct HtmlTag {
    HtmlTag() : opening(false), closing(false) {}
    std::string name;                              /* lower case */
    std::map<std::string, std::string> attributes; /* lower-case name -> value */
    bool opening;
    bool closing;
};

class HtmlReader : public ReadInterface {
public:
    HtmlReader(std::istream& in, WriterInterface& writer, const Logger& logger);
    ~HtmlReader() override;

    bool Read() override;

    /* --- for the tag handlers --- */
    const TextStyle& GetTextStyle() const { return style_; }
    /* Stores style and passes it to the writer. */
    void SetTextStyle(const TextStyle& style);
    WriterInterface& Writer() { return writer_; }

    bool inScript; /* inside <script>: text and named entities are dropped */
    bool inIframe; /* inside <iframe>: likewise */

private:
    void WriteTextChar(int c);
    void ReadTag();
    void SkipComment();
    void ReadEntity();

    CharInput input_;
    WriterInterface& writer_;
    Logger logger_;
    std::map<std::string, std::shared_ptr<HtmlBaseHandler>> tags_;
    std::map<std::string, int> entities_;
    TextStyle style_;
    bool afterNewline; /* the last character was a line break */
    bool atStart;      /* nothing read yet (byte-order mark check) */
};

}  // namespace DoxEngine

#endif
