/*
 * richedit_host.cpp - a real Rich Edit 2.0 control for the converter's tests
 * (see richedit_host.h).
 */
#include "docformat/tests/support/richedit_host.h"

#include <cstdio>
#include <cstring>

namespace {

// The cookie handed to the control points at one of these on the caller's stack. It lives only for
// one synchronous EM_STREAMIN or EM_STREAMOUT call, and offset is read and advanced only by the
// stream-in callback.
struct StreamBuffer {
    std::string data;
    size_t offset;
};

// Appends each chunk the control hands out and reports all of it written. Returning 0 tells the
// control to go on streaming.
DWORD CALLBACK StreamOutCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* written)
{
    StreamBuffer* stream = (StreamBuffer*)cookie;
    stream->data.append((const char*)buffer, (size_t)count);
    *written = count;
    return 0;
}

DWORD CALLBACK StreamInCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* read)
{
    StreamBuffer* stream = (StreamBuffer*)cookie;
    // Copies at most count bytes from the current offset and advances it. For example, 10 bytes
    // left with count 4096 copies 10. Once offset reaches the end, n and *read become 0, and the
    // stream-in ends.
    size_t left = stream->data.size() - stream->offset;
    size_t n = left < (size_t)count ? left : (size_t)count;
    memcpy(buffer, stream->data.data() + stream->offset, n);
    stream->offset += n;
    *read = (LONG)n;
    return 0;
}

}  // namespace

// The library is loaded before the window is created because riched20.dll supplies the
// RICHEDIT_CLASSW window class. If either step fails, window_ stays NULL and Ok() reports false.
RichEditHost::RichEditHost() : library_(LoadLibraryW(L"riched20.dll")), window_(NULL)
{
    if (!library_)
        return;
    window_ = CreateWindowExW(0, RICHEDIT_CLASSW, L"", WS_POPUP | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 400, 300, NULL,
                              NULL, GetModuleHandleW(NULL), NULL);
    if (!window_)
        return;
    // Raises the control's text limit to 64 * 1024 * 1024, so large streamed or typed documents
    // are not cut short.
    SendMessageW(window_, EM_EXLIMITTEXT, 0, 64 * 1024 * 1024);
    /* Wine's control starts in the bold System font; start plain instead,
       as a chat window's rich edit does. */
    CHARFORMAT2W plain = RichEditFormat(L"Arial", 10, 0, CLR_INVALID, ANSI_CHARSET);
    // The default format is set first, then SCF_ALL, so both the existing content and any text
    // typed later start as Arial 10 with automatic colour.
    SendMessageW(window_, EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&plain);
    SendMessageW(window_, EM_SETCHARFORMAT, SCF_ALL, (LPARAM)&plain);
}

// The window is destroyed before the library is freed, because the window's procedure lives in
// that library.
RichEditHost::~RichEditHost()
{
    if (window_)
        DestroyWindow(window_);
    if (library_)
        FreeLibrary(library_);
}

void RichEditHost::Append(const wchar_t* text, const CHARFORMAT2W* format)
{
    // Selecting (-1, -1) collapses the selection to the end of the text. The format set next
    // applies to that empty selection, so it becomes the format of the inserted text.
    SendMessageW(window_, EM_SETSEL, (WPARAM)-1, (LPARAM)-1);
    if (format)
        SendMessageW(window_, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)format);
    SendMessageW(window_, EM_REPLACESEL, FALSE, (LPARAM)text);
}

long RichEditHost::StreamInRtf(const std::string& rtf, bool atEnd)
{
    StreamBuffer stream = {rtf, 0};
    EDITSTREAM es = {};
    es.dwCookie = (DWORD_PTR)&stream;
    es.pfnCallback = StreamInCallback;
    // SF_RTF alone replaces the whole content. With atEnd, the caret moves to the end and
    // SFF_SELECTION inserts the RTF there instead.
    WPARAM flags = SF_RTF;
    if (atEnd) {
        SendMessageW(window_, EM_SETSEL, (WPARAM)-1, (LPARAM)-1);
        flags |= SFF_SELECTION;
    }
    SendMessageW(window_, EM_STREAMIN, flags, (LPARAM)&es);
    // The offset is how far the callback advanced, that is, the bytes handed to the control.
    return (long)stream.offset;
}

std::string RichEditHost::StreamOutRtf()
{
    StreamBuffer stream = {std::string(), 0};
    EDITSTREAM es = {};
    es.dwCookie = (DWORD_PTR)&stream;
    es.pfnCallback = StreamOutCallback;
    SendMessageW(window_, EM_STREAMOUT, SF_RTF, (LPARAM)&es);
    return stream.data;
}

std::wstring RichEditHost::Text()
{
    // Code page 1200 makes the length count UTF-16 units, and GTL_PRECISE asks for an exact count
    // rather than an estimate.
    GETTEXTLENGTHEX lengthEx = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    LRESULT length = SendMessageW(window_, EM_GETTEXTLENGTHEX, (WPARAM)&lengthEx, 0);
    if (length <= 0)
        return std::wstring();
    // The extra element leaves room for the terminating null that EM_GETTEXTEX writes. cb is given
    // in bytes, not characters.
    std::wstring text((size_t)length + 1, L'\0');
    GETTEXTEX getEx = {};
    getEx.cb = (DWORD)(text.size() * sizeof(wchar_t));
    getEx.flags = GT_DEFAULT;
    getEx.codepage = 1200;
    LRESULT copied = SendMessageW(window_, EM_GETTEXTEX, (WPARAM)&getEx, (LPARAM)&text[0]);
    // Trims to the count the control reports copied, which drops the terminator. A non-positive
    // result gives an empty string.
    text.resize(copied > 0 ? (size_t)copied : 0);
    return text;
}

CHARFORMAT2W RichEditHost::FormatAt(int pos)
{
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    // Selects the one character from pos to pos + 1, so EM_GETCHARFORMAT reports that character's
    // format. This moves the selection, which Append resets to the end before inserting.
    SendMessageW(window_, EM_SETSEL, pos, pos + 1);
    SendMessageW(window_, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
    return format;
}

CHARFORMAT2W RichEditFormat(const wchar_t* face, int points, DWORD effects, COLORREF colour, BYTE charset)
{
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    // The mask covers bold, italic and underline, so any of these missing from effects is cleared
    // rather than inherited.
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
    format.dwEffects = effects;
    // CLR_INVALID becomes the automatic-colour effect, and crTextColor stays zero.
    if (colour == CLR_INVALID)
        format.dwEffects |= CFE_AUTOCOLOR;
    else
        format.crTextColor = colour;
    // yHeight is in twips, 20 per point: 10 points gives 200.
    format.yHeight = points * 20;
    format.bCharSet = charset;
    // Copies at most LF_FACESIZE - 1 characters; since format was zeroed, the last element stays
    // null.
    wcsncpy(format.szFaceName, face, LF_FACESIZE - 1);
    return format;
}

const char* RichEditSampleName(int sample)
{
    static const char* const NAMES[SAMPLE_COUNT] = {"formatting.rtf", "chinese.rtf", "chinese_ansi_font.rtf",
                                                    "table.rtf", "chat.rtf"};
    // Any sample outside 0 to SAMPLE_COUNT - 1 gets an empty name.
    return sample >= 0 && sample < SAMPLE_COUNT ? NAMES[sample] : "";
}

std::string ReadFixtureFile(const std::string& name)
{
    std::string data;
    // The path is relative to the working folder, so tests must run from the folder that holds
    // "fixtures".
    FILE* file = fopen(("fixtures/" + name).c_str(), "rb");
    if (!file)
        return data;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        data.append(buffer, n);
    fclose(file);
    return data;
}

std::string SampleExpectedText(int sample)
{
    std::string name = RichEditSampleName(sample);
    // Drops the last four characters and adds ".txt", so "chinese.rtf" becomes "chinese.txt".
    return ReadFixtureFile(name.substr(0, name.size() - 4) + ".txt");
}

void RichEditTypeSample(RichEditHost& host, int sample)
{
    const COLORREF AUTO = CLR_INVALID;
    CHARFORMAT2W plain = RichEditFormat(L"Arial", 10, 0, AUTO, ANSI_CHARSET);
    CHARFORMAT2W song = RichEditFormat(L"SimSun", 12, 0, AUTO, GB2312_CHARSET);
    switch (sample) {
    case SAMPLE_FORMATTING: {
        CHARFORMAT2W bold = RichEditFormat(L"Arial", 10, CFE_BOLD, AUTO, ANSI_CHARSET);
        CHARFORMAT2W italic = RichEditFormat(L"Times New Roman", 12, CFE_ITALIC, AUTO, ANSI_CHARSET);
        CHARFORMAT2W underline = RichEditFormat(L"Arial", 10, CFE_UNDERLINE, AUTO, ANSI_CHARSET);
        CHARFORMAT2W red = RichEditFormat(L"Arial", 14, 0, RGB(255, 0, 0), ANSI_CHARSET);
        CHARFORMAT2W blue = RichEditFormat(L"Courier New", 10, CFE_BOLD | CFE_ITALIC, RGB(0, 0, 255), ANSI_CHARSET);
        host.Append(L"Plain text, ", &plain);
        host.Append(L"bold", &bold);
        host.Append(L", ", &plain);
        host.Append(L"italic", &italic);
        host.Append(L", ", &plain);
        host.Append(L"underlined", &underline);
        host.Append(L" and ", &plain);
        host.Append(L"red", &red);
        host.Append(L" and ", &plain);
        host.Append(L"blue", &blue);
        // A lone "\r" ends a paragraph in the control.
        host.Append(L"\r", &plain);
        // The braces and backslash must come out escaped in the streamed RTF.
        host.Append(L"Second line with braces {} and a backslash \\", &plain);
        host.Append(L"\r", &plain);
        host.Append(L"Third line", &plain);
        break;
    }
    case SAMPLE_CHINESE: {
        CHARFORMAT2W songBold = RichEditFormat(L"SimSun", 12, CFE_BOLD, AUTO, GB2312_CHARSET);
        host.Append(L"\x4f60\x597d\xff0c\x4e16\x754c\xff01", &song); /* 你好，世界！ */
        host.Append(L"\r", &song);
        host.Append(L"\x4e2d\x6587\x7c97\x4f53", &songBold); /* 中文粗体 */
        host.Append(L" mixed ASCII 123", &song);
        host.Append(L"\r", &song);
        host.Append(L"\x7b2c\x4e09\x884c", &song); /* 第三行 */
        break;
    }
    case SAMPLE_CHINESE_ANSI:
        // Chinese characters typed with an ANSI-charset Arial format.
        host.Append(L"\x6c49\x5b57\x6d4b\x8bd5 in Arial", &plain); /* 汉字测试 */
        break;
    case SAMPLE_TABLE:
        host.Append(L"Before table", &plain);
        host.Append(L"\r", &plain);
        // The table is streamed in as RTF at the end because Append can only insert text. The
        // escaped bytes are read in the ansicpg936 code page the header declares.
        host.StreamInRtf("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                         "\\trowd\\trgaph108\\cellx2000\\cellx4000"
                         "\\pard\\intbl A1\\cell B1\\cell\\row"
                         "\\trowd\\trgaph108\\cellx2000\\cellx4000"
                         "\\pard\\intbl \\'d6\\'d0\\cell B2\\cell\\row"
                         "\\pard After table}",
                         true);
        break;
    case SAMPLE_CHAT: {
        CHARFORMAT2W chat = RichEditFormat(L"SimSun", 11, 0, RGB(0, 0, 128), GB2312_CHARSET);
        host.Append(L"\x4f60\x597d :) see http://example.com/a?b=1&c=2", &chat); /* 你好 */
        host.Append(L"\r", &chat);
        host.Append(L"\x7b2c\x4e8c\x884c\tend", &chat); /* 第二行 */
        break;
    }
    }
}
