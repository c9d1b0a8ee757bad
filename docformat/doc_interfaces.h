/*
 * doc_interfaces.h - the reader and writer interfaces of the converter.
 *
 * A reader consumes its input stream one character per Read call and drives
 * a writer through a small event interface: characters, paragraph breaks,
 * table events and style changes. The writer produces its own format on its
 * output stream. Readers: RtfReader, HtmlReader, TextReader; writers:
 * TextWriter, RtfWriter, HtmlWriter. One reader and one writer serve one
 * conversion on one thread.
 *
 * Character codes passed to WriteChar:
 *   0..127     the ASCII character;
 *   128 and up a character number (Latin-1 or Unicode);
 *   -128..-1   a byte 0x80-0xFF of the source's code page (GBK in chat
 *              messages) taken as a signed char; writers write it as that byte.
 */
#ifndef VANTRI_DOCFORMAT_DOC_INTERFACES_H
#define VANTRI_DOCFORMAT_DOC_INTERFACES_H

#include "docformat/text_style.h"

namespace DoxEngine {

/* The code page of the client's text (GBK): code-page bytes are in it. */
enum { DOX_TEXT_CODE_PAGE = 936 };

/* Paragraph kinds for WriteParagraph. */
enum {
    DOX_PARA_SINGLE = 0, /* one line break */
    DOX_PARA_DOUBLE = 1  /* a blank line */
};

/* Table events for WriteTableEvent. */
enum {
    DOX_TABLE_BEGIN = 0,
    DOX_CELL_BEGIN = 1,
    DOX_CELL_END = 2,
    DOX_ROW_BEGIN = 3,
    DOX_ROW_END = 4,
    DOX_TABLE_END = 5
};

class ReadInterface {
public:
    /* Consumes input and emits writer events; false once the input has
       ended (the stream has failed). */
    virtual bool Read() = 0;
    /* Reserved query; 0 in every reader. */
    virtual int Reserved() { return 0; }
    virtual ~ReadInterface() {}
};

class WriterInterface {
public:
    virtual void WriteChar(int* code) = 0;
    virtual void WriteParagraph(int kind) = 0;
    virtual void WriteTableEvent(int event) = 0;
    virtual void SetStyle(const TextStyle& style) = 0;
    /* A writer may write an epilogue here. */
    virtual ~WriterInterface() {}
};

}  // namespace DoxEngine

#endif
