/*
 * token_parse.h - CTokenParse: recognises a face alias typed after a ';'.
 *
 * Holds every alias of FaceAliasTable with its face number, sorted by alias
 * (UTF-16 code units; a prefix sorts before the longer aliases it begins)
 * and then by face number, so that a shared emoticon finds its lowest face.
 * One per rich edit with smiley replacement; UI thread.
 */
#ifndef VANTRI_CONVERSATION_TOKEN_PARSE_H
#define VANTRI_CONVERSATION_TOKEN_PARSE_H

#include <string>
#include <vector>

// Match's answer for "no face".
#define TOKEN_NO_FACE 0xFFFF

class CTokenParse {
public:
    struct Entry {
        std::wstring alias; // without the ';'
        int face;
    };

    CTokenParse() {}
    virtual ~CTokenParse() {}

    // (Re)builds the sorted table from FaceAliasTable (108 entries).
    void Init();

    // Reads the text that follows a ';'. Returns the face number in the low
    // 16 bits (TOKEN_NO_FACE when nothing matches) and the matched alias's
    // length in characters in the high 16 bits. text may be NULL or empty
    // (no match). An alias that ends the text without a separator does not
    // match while a longer alias could still grow from it.
    unsigned int Match(const wchar_t* text) const;

    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    // Index of the first entry not below (prefix, face -1).
    size_t LowerBound(const std::wstring& prefix) const;

    std::vector<Entry> m_entries;
};

#endif
