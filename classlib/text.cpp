/*
 * text.cpp - CString operations and code-page conversions.
 */
#include "classlib/text.h"

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

wchar_t* CString::GetBuffer(int minLength)
{
    // Grows the string to minLength characters filled with NULs but never shrinks it. The caller
    // writes straight into the wstring's storage.
    if (minLength > (int)m_text.size())
        m_text.resize(minLength);
    return m_text.data();
}

wchar_t* CString::GetBufferSetLength(int length)
{
    // A negative length gives an empty buffer.
    m_text.resize(length > 0 ? length : 0);
    return m_text.data();
}

void CString::ReleaseBuffer(int length)
{
    // With a negative or too-large length, the length becomes the position of the first NUL. For
    // example, "hello" written into a 10-character buffer gives 5.
    if (length < 0 || length > (int)m_text.size())
        length = (int)wcsnlen(m_text.c_str(), m_text.size());
    m_text.resize(length);
}

void CString::FormatV(const wchar_t* format, va_list args)
{
    // The string is cleared first, so a NULL format, or a result that never fits, leaves it empty.
    m_text.clear();
    if (format == NULL)
        return;
    int size = 256;
    for (;;) {
        std::wstring buffer(size, L'\0');
        va_list copy;
        // Each try works on a copy of the argument list, because a _vsnwprintf call uses the list
        // up and the call may be repeated with a bigger buffer.
        va_copy(copy, args);
        int n = _vsnwprintf(&buffer[0], size, format, copy);
        va_end(copy);
        // The C runtime's _vsnwprintf returns a negative number when the output was cut. Also
        // requiring n < size makes sure there was room for the terminator.
        if (n >= 0 && n < size) {
            m_text.assign(buffer.c_str(), n);
            return;
        }
        // Stops doubling at 1 << 24 (16,777,216) characters and leaves the string empty.
        if (size >= (1 << 24))
            return;
        size *= 2;
    }
}

void CString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...)
{
    // Formats into a separate string, because FormatV clears its own target, then appends the
    // result.
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    m_text += more.m_text;
}

int CString::CompareNoCase(const wchar_t* other) const
{
    // A NULL argument compares as the empty string.
    return _wcsicmp(m_text.c_str(), other != NULL ? other : L"");
}

int CString::Find(wchar_t ch, int start) const
{
    // A start equal to the length is allowed and simply finds nothing.
    if (start < 0 || start > (int)m_text.size())
        return -1;
    size_t at = m_text.find(ch, start);
    return at == std::wstring::npos ? -1 : (int)at;
}

int CString::Find(const wchar_t* sub, int start) const
{
    if (sub == NULL || start < 0 || start > (int)m_text.size())
        return -1;
    size_t at = m_text.find(sub, start);
    return at == std::wstring::npos ? -1 : (int)at;
}

int CString::ReverseFind(wchar_t ch) const
{
    size_t at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : (int)at;
}

int CString::FindOneOf(const wchar_t* set) const
{
    if (set == NULL)
        return -1;
    size_t at = m_text.find_first_of(set);
    return at == std::wstring::npos ? -1 : (int)at;
}

CString CString::Mid(int first, int count) const
{
    int length = (int)m_text.size();
    if (first < 0)
        first = 0;
    // Both ends are clamped. Mid(100) on 9 characters sets first to 9 and count to 0, giving an
    // empty string.
    if (first > length)
        first = length;
    if (count < 0 || first + count > length)
        count = length - first;
    return CString(m_text.c_str() + first, count);
}

CString CString::Right(int count) const
{
    int length = (int)m_text.size();
    if (count < 0)
        count = 0;
    if (count > length)
        count = length;
    // Right(2) on a 9-character text becomes Mid(7, 2).
    return Mid(length - count, count);
}

int CString::Replace(wchar_t from, wchar_t to)
{
    int changed = 0;
    for (wchar_t& c : m_text) {
        if (c == from) {
            c = to;
            changed++;
        }
    }
    return changed;
}

int CString::Replace(const wchar_t* from, const wchar_t* to)
{
    if (from == NULL || *from == 0)
        return 0;
    std::wstring with = to != NULL ? to : L"";
    size_t fromLength = wcslen(from);
    int changed = 0;
    // Each search resumes after the text just inserted, so matches inside `with` are never
    // replaced again. "aaa" with "a" replaced by "aa" counts 3 changes.
    for (size_t at = m_text.find(from); at != std::wstring::npos; at = m_text.find(from, at + with.size())) {
        m_text.replace(at, fromLength, with);
        changed++;
    }
    return changed;
}

int CString::Remove(wchar_t ch)
{
    size_t before = m_text.size();
    std::wstring kept;
    for (wchar_t c : m_text) {
        if (c != ch)
            kept += c;
    }
    m_text.swap(kept);
    // The number removed is the difference in length.
    return (int)(before - m_text.size());
}

int CString::Insert(int index, const wchar_t* text)
{
    if (index < 0)
        index = 0;
    // The index is clamped to the text, so out-of-range values insert at the start or the end.
    if (index > (int)m_text.size())
        index = (int)m_text.size();
    if (text != NULL)
        m_text.insert(index, text);
    return (int)m_text.size();
}

int CString::Delete(int index, int count)
{
    // std::wstring::erase stops at the end of the string, so a count past the end removes only
    // what is there.
    if (index >= 0 && count > 0 && index < (int)m_text.size())
        m_text.erase(index, count);
    return (int)m_text.size();
}

static bool IsTrimmed(wchar_t c, const wchar_t* set)
{
    // wcschr finds the terminator for a NUL character, so NUL is excluded explicitly. A NULL set
    // trims whitespace as iswspace judges it.
    return set != NULL ? wcschr(set, c) != NULL && c != 0 : iswspace(c) != 0;
}

CString& CString::TrimLeft(const wchar_t* set)
{
    size_t n = 0;
    while (n < m_text.size() && IsTrimmed(m_text[n], set))
        n++;
    m_text.erase(0, n);
    return *this;
}

CString& CString::TrimRight(const wchar_t* set)
{
    size_t n = m_text.size();
    while (n > 0 && IsTrimmed(m_text[n - 1], set))
        n--;
    m_text.resize(n);
    return *this;
}

CString& CString::MakeUpper()
{
    // Converts in place over the whole stored length.
    if (!m_text.empty())
        CharUpperBuffW(&m_text[0], (DWORD)m_text.size());
    return *this;
}

CString& CString::MakeLower()
{
    if (!m_text.empty())
        CharLowerBuffW(&m_text[0], (DWORD)m_text.size());
    return *this;
}

CString CString::Tokenize(const wchar_t* set, int& start) const
{
    if (start < 0 || set == NULL) {
        start = -1;
        return CString();
    }
    // Leading separators are skipped first, which is why runs of separators produce no empty
    // tokens.
    size_t from = m_text.find_first_not_of(set, start);
    if (from == std::wstring::npos) {
        start = -1;
        return CString();
    }
    size_t to = m_text.find_first_of(set, from);
    if (to == std::wstring::npos)
        to = m_text.size();
    // start moves just past the separator, or to the end. A later call from the end finds nothing
    // and sets -1.
    start = (int)(to < m_text.size() ? to + 1 : to);
    return CString(m_text.c_str() + from, (int)(to - from));
}

BOOL CString::LoadString(UINT id)
{
    const wchar_t* resource = NULL;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and
    // returns its length. That text is not NUL-terminated, hence the assign with an explicit
    // length.
    int length = ::LoadStringW(GetModuleHandleW(NULL), id, (LPWSTR)&resource, 0);
    if (length <= 0 || resource == NULL)
        return FALSE;
    m_text.assign(resource, length);
    return TRUE;
}

CString CString::FromCodePage(UINT codePage, const char* text, int length)
{
    CString result;
    if (text == NULL || length == 0)
        return result;
    if (length < 0)
        length = (int)strlen(text);
    // The first call measures and the second converts. Because the length is explicit, no
    // terminator is converted or counted.
    int n = MultiByteToWideChar(codePage, 0, text, length, NULL, 0);
    // A conversion the code page rejects gives an empty result.
    if (n <= 0)
        return result;
    result.m_text.resize(n);
    MultiByteToWideChar(codePage, 0, text, length, &result.m_text[0], n);
    return result;
}

char* CString::DupCodePage(UINT codePage) const
{
    // Empty text skips the conversion. The zeroed calloc block of n+1 bytes already holds the
    // terminator.
    int n = m_text.empty() ? 0
                           : WideCharToMultiByte(codePage, 0, m_text.c_str(), (int)m_text.size(), NULL, 0, NULL, NULL);
    char* out = (char*)calloc((size_t)n + 1, 1);
    if (out != NULL && n > 0)
        WideCharToMultiByte(codePage, 0, m_text.c_str(), (int)m_text.size(), out, n, NULL, NULL);
    return out;
}

int CString::CopyToCodePage(UINT codePage, char* buffer, int size) const
{
    if (buffer == NULL || size <= 0)
        return 0;
    buffer[0] = 0;
    // Grow the number of characters taken while their bytes still fit.
    int written = 0;
    // Holds the bytes of one converted character, or surrogate pair, at a time.
    char one[8];
    for (size_t i = 0; i < m_text.size(); i++) {
        // A surrogate pair is converted as one character, so its two halves are never split.
        int units = (IS_HIGH_SURROGATE(m_text[i]) && i + 1 < m_text.size()) ? 2 : 1;
        int n = WideCharToMultiByte(codePage, 0, m_text.c_str() + i, units, one, sizeof(one), NULL, NULL);
        // Stops at the first character that fails to convert or does not fit in size-1 bytes,
        // which keeps room for the NUL. For "ab你好" with size 6 in GBK, the third character would
        // need bytes 4 and 5, and 6 > 5, so 4 bytes are written.
        if (n <= 0 || written + n > size - 1)
            break;
        memcpy(buffer + written, one, n);
        written += n;
        // Steps over the low surrogate that was converted together with its high half.
        i += units - 1;
    }
    buffer[written] = 0;
    return written;
}
