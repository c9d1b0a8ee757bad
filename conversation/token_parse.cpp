/*
 * token_parse.cpp - building the sorted alias table and matching typed text.
 */
#include "conversation/token_parse.h"

#include <algorithm>

#include "conversation/face_aliases.h"

static bool EntryLess(const CTokenParse::Entry& a, const CTokenParse::Entry& b)
{
    // Equal aliases shared by several faces sort lowest face first, and LowerBound's probe with
    // face -1 lands before all of them, so Match lands on the lowest face.
    int order = a.alias.compare(b.alias);
    return order != 0 ? order < 0 : a.face < b.face;
}

static bool EndsAlias(wchar_t ch)
{
    // Inside FaceAliasTable an alias ends at the text's end, at padding spaces, or at the ';' that
    // opens the next alias.
    return ch == 0 || ch == L' ' || ch == L';';
}

static bool IsSeparator(wchar_t ch)
{
    // Typed text also stops at tab, CR and LF; a separator as the first character leaves no
    // candidate, so " wx" matches nothing.
    return ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L' ' || ch == L';';
}

static bool BeginsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void CTokenParse::Init()
{
    // Cleared first, so a second Init rebuilds the same 108 entries instead of doubling them.
    m_entries.clear();
    for (int face = 0; face < FACE_COUNT; face++) {
        for (const wchar_t* p = FaceAliasTable[face]; *p != 0; p++) {
            if (*p != L';')
                continue;
            const wchar_t* start = p + 1;
            const wchar_t* end = start;
            while (!EndsAlias(*end))
                end++;
            m_entries.push_back(Entry{std::wstring(start, end - start), face});
        }
    }
    std::sort(m_entries.begin(), m_entries.end(), EntryLess);
}

size_t CTokenParse::LowerBound(const std::wstring& prefix) const
{
    Entry probe{prefix, -1};
    return std::lower_bound(m_entries.begin(), m_entries.end(), probe, EntryLess) - m_entries.begin();
}

unsigned int CTokenParse::Match(const wchar_t* text) const
{
    std::wstring prefix;
    size_t candidate = m_entries.size(); // none
    bool separatorEnded = false;
    for (const wchar_t* p = text; p != NULL; p++) {
        if (*p == 0)
            break;
        if (IsSeparator(*p)) {
            separatorEnded = true;
            break;
        }
        prefix += *p;
        // The first entry not below prefix: if equal, it is an exact alias and becomes the
        // candidate; otherwise, if it does not begin with prefix, no alias does and reading stops,
        // so "wxq" keeps "wx".
        size_t at = LowerBound(prefix);
        if (at == m_entries.size())
            break;
        if (m_entries[at].alias == prefix) {
            candidate = at;
            continue;
        }
        if (!BeginsWith(m_entries[at].alias, prefix))
            break;
    }
    if (candidate == m_entries.size())
        return TOKEN_NO_FACE;
    const Entry& found = m_entries[candidate];
    // Length in the high 16 bits, face in the low: ":'(" gives (3 << 16) | 14.
    unsigned int answer = ((unsigned int)found.alias.size() << 16) | (unsigned int)found.face;
    if (separatorEnded)
        return answer;
    // The text ended (or stopped matching): refuse while a longer alias could
    // still grow from what was read.
    size_t next = candidate + 1;
    if (next < m_entries.size() && m_entries[next].alias.size() > prefix.size() &&
        BeginsWith(m_entries[next].alias, prefix))
        return TOKEN_NO_FACE;
    return answer;
}
