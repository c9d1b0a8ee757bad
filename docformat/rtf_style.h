/*
 * rtf_style.h - the RTF reader's formatting state.
 *
 * One RtfStyle is current while an RTF document is read; an opening brace
 * saves it and the matching closing brace restores it (RtfReader). It holds
 * the table-paragraph flag, the section's column count, the colour table
 * read from \colortbl, the \uc fallback length, the run's font and the
 * TextStyle handed to the writer. Plain value type, copied freely by the reader and its
 * handlers; one conversion, one thread.
 */
#ifndef VANTRI_DOCFORMAT_RTF_STYLE_H
#define VANTRI_DOCFORMAT_RTF_STYLE_H

#include <cstddef>
#include <memory>

#include "docformat/text_style.h"

namespace DoxEngine {

/* One entry of the colour table; any unset flag means automatic colour. */
struct RtfColour {
    RtfColour() : redUnset(1), greenUnset(1), blueUnset(1), red(0), green(0), blue(0) {}
    unsigned char redUnset;
    unsigned char greenUnset;
    unsigned char blueUnset;
    int red;
    int green;
    int blue;
};

/*
 * A colour table that many styles share. Every saved style keeps its table,
 * and tables only ever grow by appending, so a copy is the store and a
 * length: copying costs nothing, and appending writes in place unless a
 * longer table still sees the store (then this one moves to a copy of its
 * own entries). The store drops entries that no table sees any more, so
 * repeated tables in one group level cost their entries, not copies.
 * One conversion, one thread.
 */
class RtfColourTable {
public:
    RtfColourTable() : length_(0) {}
    RtfColourTable(const RtfColourTable& other);
    RtfColourTable& operator=(const RtfColourTable& other);
    ~RtfColourTable();

    size_t size() const { return length_; }
    /* Entry index (below size()). */
    const RtfColour& operator[](size_t index) const;
    /* Appends one entry; throws std::bad_alloc when memory runs out. */
    void push_back(const RtfColour& colour);

private:
    struct Store;
    void Attach(const std::shared_ptr<Store>& store, size_t length);
    void Detach();

    std::shared_ptr<Store> store_; /* NULL while empty */
    size_t length_;
};

class RtfStyle {
public:
    /* No colours, intbl 0, cols 0, the default text style. */
    RtfStyle();
    RtfStyle(const RtfStyle&) = default;
    RtfStyle& operator=(const RtfStyle&) = default;
    virtual ~RtfStyle();

    /*
     * Takes the text colour from colour-table entry index. A negative or
     * out-of-range index is reported at level 2 of the logger and changes
     * nothing; an entry with an unset flag makes the colour automatic.
     */
    void SetColourIndex(int index);

    int intbl;                   /* non-zero while paragraphs are table paragraphs */
    RtfColourTable colours;      /* the colour table */
    RtfColour parsing;           /* the entry the colour-table reader is filling */
    TextStyle textStyle;         /* what the writer is given */
    int cols;                    /* the section's column count, 0 when none given */
    int unicodeSkip;             /* \uc: fallback characters after each \u (1) */
    int font;                    /* \f: the run's font number, -1 for the default font */
    Logger logger;
};

}  // namespace DoxEngine

#endif
