/*
 * text.h - CString: the UTF-16 text class of the window code.
 *
 * A value class over std::wstring: copies are independent, the text is always
 * NUL-terminated and converts to LPCWSTR. Format uses the C runtime's wide
 * printf in the platform's own convention (%s is a wide string, %S a narrow
 * one, %I64X a 64-bit hex number). The conversion helpers move text to and
 * from GBK (code page 936, the engine's text) and UTF-8 (the wire).
 * No shared state; any thread may use its own strings.
 */
#ifndef VANTRI_CLASSLIB_TEXT_H
#define VANTRI_CLASSLIB_TEXT_H

#include <windows.h>
#include <stdarg.h>
#include <string>

// The code page of the engine's texts.
#define CP_GBK 936

class CString {
public:
    CString() {}
    CString(const CString& other) : m_text(other.m_text) {}
    CString(CString&& other) noexcept : m_text(std::move(other.m_text)) {}
    CString(const wchar_t* text) { if (text != NULL) m_text = text; }
    CString(const wchar_t* text, int length) { if (text != NULL && length > 0) m_text.assign(text, length); }
    CString(wchar_t ch, int repeat = 1) { if (repeat > 0) m_text.assign(repeat, ch); }
    // Narrow text is GBK, as everywhere in the engine (not the system code page).
    CString(const char* text) { *this = FromCodePage(CP_GBK, text, -1); }

    CString& operator=(const CString& other) { m_text = other.m_text; return *this; }
    CString& operator=(CString&& other) noexcept { m_text = std::move(other.m_text); return *this; }
    CString& operator=(const wchar_t* text) { if (text != NULL) m_text = text; else m_text.clear(); return *this; }
    CString& operator=(wchar_t ch) { m_text.assign(1, ch); return *this; }
    CString& operator+=(const CString& s) { m_text += s.m_text; return *this; }
    CString& operator+=(const wchar_t* s) { if (s != NULL) m_text += s; return *this; }
    CString& operator+=(wchar_t ch) { m_text += ch; return *this; }

    operator LPCWSTR() const { return m_text.c_str(); }
    LPCWSTR GetString() const { return m_text.c_str(); }
    int GetLength() const { return (int)m_text.size(); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    wchar_t GetAt(int i) const { return m_text[i]; }
    void SetAt(int i, wchar_t ch) { m_text[i] = ch; }
    wchar_t operator[](int i) const { return m_text[i]; }

    // A writable buffer of at least minLength characters (plus the NUL); the
    // text must be fixed with ReleaseBuffer before the string is used again.
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    // Ends buffer access: length -1 takes the text up to its first NUL.
    void ReleaseBuffer(int length = -1);

    // printf into the string (a NULL format empties it).
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormat(const wchar_t* format, ...);

    int Compare(const wchar_t* other) const { return wcscmp(m_text.c_str(), other != NULL ? other : L""); }
    int CompareNoCase(const wchar_t* other) const;
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* set) const;
    CString Mid(int first, int count = -1) const;
    CString Left(int count) const { return Mid(0, count); }
    CString Right(int count) const;
    // Replacements return how many places changed.
    int Replace(wchar_t from, wchar_t to);
    int Replace(const wchar_t* from, const wchar_t* to);
    int Remove(wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);
    CString& Trim() { return TrimLeft().TrimRight(); }
    CString& TrimLeft(const wchar_t* set = NULL);
    CString& TrimRight(const wchar_t* set = NULL);
    CString& MakeUpper();
    CString& MakeLower();
    // Next token after *start separated by any of set; empty and *start = -1 at the end.
    CString Tokenize(const wchar_t* set, int& start) const;
    // Loads a string resource of the program; FALSE when there is none.
    BOOL LoadString(UINT id);

    // Conversions. FromCodePage/FromGbk/FromUtf8 accept NULL (empty result);
    // length -1 means NUL-terminated.
    static CString FromCodePage(UINT codePage, const char* text, int length = -1);
    static CString FromGbk(const char* text, int length = -1) { return FromCodePage(CP_GBK, text, length); }
    static CString FromUtf8(const char* text, int length = -1) { return FromCodePage(CP_UTF8, text, length); }
    // New heap copies (free() them); NULL when memory runs out.
    char* DupCodePage(UINT codePage) const;
    char* DupGbk() const { return DupCodePage(CP_GBK); }
    char* DupUtf8() const { return DupCodePage(CP_UTF8); }
    // Writes the text in codePage into buffer (size bytes, always terminated,
    // cut at a whole character); returns the bytes written without the NUL.
    int CopyToCodePage(UINT codePage, char* buffer, int size) const;

    const std::wstring& Std() const { return m_text; }

private:
    std::wstring m_text;
};

inline CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
inline CString operator+(const CString& a, const wchar_t* b) { CString r(a); r += b; return r; }
inline CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
inline CString operator+(const CString& a, wchar_t b) { CString r(a); r += b; return r; }
inline bool operator==(const CString& a, const CString& b) { return a.Std() == b.Std(); }
inline bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
inline bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Std() < b.Std(); }

#endif
