/*
 * rtf_reader.cpp - the RTF reader (see rtf_reader.h).
 */
#include "docformat/rtf_reader.h"

#include <windows.h>

#include <climits>

#include "docformat/rtf_handlers.h"
#include "foundation/strings.h"

namespace DoxEngine {

static bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

static bool IsCSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* atoi of a control-word parameter: optional minus, digits; saturates. */
static int ParseParameter(const char* text)
{
    bool negative = *text == '-';
    if (negative)
        text++;
    long long value = 0;
    for (; IsDigit(*text); text++) {
        value = value * 10 + (*text - '0');
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        return (int)-value;
    return value > INT_MAX ? INT_MAX : (int)value;
}

/* The code page of a font's \fcharset; 0 for the default and symbol sets
   and for sets without a code page here. */
static int CodePageOfCharset(int charset)
{
    static const struct {
        int charset;
        int codePage;
    } kCharsets[] = {
        {0, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {161, 1253},
        {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
    };
    for (const auto& known : kCharsets)
        if (known.charset == charset)
            return IsValidCodePage((UINT)known.codePage) ? known.codePage : 0;
    return 0;
}

/* The GBK bytes of one UTF-16 character into bytes (room for 8); 0 when GBK
   has none. */
static int GbkBytesOf(WCHAR wide, char* bytes)
{
    BOOL usedDefault = FALSE;
    int count =
        WideCharToMultiByte(DOX_TEXT_CODE_PAGE, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 8, NULL, &usedDefault);
    return count > 0 && !usedDefault ? count : 0;
}

static bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

RtfReader::RtfReader(std::istream& in, WriterInterface& writer, const Logger& logger)
    : inTable(false), rowOpen(false), cellOpen(false), input_(in), writer_(writer), logger_(logger),
      current_(std::make_shared<RtfStyle>()), fallbackSkip_(0), defaultFont_(-1),
      documentCodePage_(DOX_TEXT_CODE_PAGE), pendingLead_(-1)
{
    current_->logger = logger;
    current_->textStyle.logger = logger;
    RtfAddHandlers(keywords_);
}

RtfReader::~RtfReader() {}

RtfStyle& RtfReader::EditStyle()
{
    /* The style may be saved on the stack too; change a copy then, made in
       the allocations of the last style a closing brace dropped. */
    if (current_.use_count() > 1) {
        if (spare_) {
            *spare_ = *current_;
            current_ = std::move(spare_);
        } else {
            current_ = std::make_shared<RtfStyle>(*current_);
        }
    }
    return *current_;
}

void RtfReader::SetTextStyle(const TextStyle& style)
{
    EditStyle().textStyle = style;
    writer_.SetStyle(current_->textStyle);
}

void RtfReader::SetStyle(const RtfStyle& style)
{
    if (current_.use_count() > 1)
        current_ = std::make_shared<RtfStyle>(style);
    else
        *current_ = style;
    writer_.SetStyle(current_->textStyle);
}

bool RtfReader::Read()
{
    int c;
    if (!GetChar(&c))
        return false;
    switch (c) {
    case '\\':
        ReadControlWord();
        return true;
    case '{':
        fallbackSkip_ = 0;
        pendingLead_ = -1;
        if (!stack_.empty() && stack_.back().first == current_)
            stack_.back().second++;
        else
            stack_.emplace_back(current_, 1);
        return true;
    case '}':
        fallbackSkip_ = 0;
        pendingLead_ = -1;
        if (stack_.empty()) {
            std::ostream& log = logger_.Stream(2);
            log << ".\\docformat\\RtfReader" << 83 << "Mismatched closing brackets" << "\n";
            log.flush();
            return true;
        }
        if (current_.use_count() == 1) {
            /* Its group ends: keep it for the next copy, without its colour
               table (a longer table kept alive would make the next one that
               grows copy its entries). */
            spare_ = std::move(current_);
            spare_->colours = RtfColourTable();
        }
        current_ = stack_.back().first;
        if (--stack_.back().second == 0)
            stack_.pop_back();
        writer_.SetStyle(current_->textStyle);
        return true;
    case '\r':
    case '\n':
        return true;
    default:
        if (pendingLead_ >= 0) {
            /* the trail byte of a \'xx lead byte, written as it is */
            WriteRunByte(c);
            return true;
        }
        if (fallbackSkip_ > 0) {
            fallbackSkip_--;
            return true;
        }
        BeforeText();
        /* Control characters and unescaped code-page bytes carry no text. */
        if ((signed char)c > 31) {
            int code = (signed char)c;
            writer_.WriteChar(&code);
        }
        return true;
    }
}

void RtfReader::ReadControlWord()
{
    int c;
    word_.clear();
    word_.push_back('\\');
    if (!GetChar(&c))
        return;
    if (c == '\\' || c == '{' || c == '}') {
        if (pendingLead_ >= 0) {
            WriteRunByte(c);
            return;
        }
        word_ += (char)c;
        Dispatch();
        return;
    }
    if (c != '\'')
        pendingLead_ = -1;
    word_ += (char)c;
    if (!GetChar(&c))
        return;
    for (;;) {
        if (word_.size() == 2 && word_[1] == '\'') {
            ReadHexEscape(c);
            return;
        }
        if (IsDigit(c)) {
            do {
                word_ += (char)c;
                if (!GetChar(&c))
                    return;
            } while (IsDigit(c));
            if (!IsCSpace(c))
                PutBack(c);
            Dispatch();
            return;
        }
        if (c == '\r' || c == '\n' || c == ' ') {
            Dispatch();
            return;
        }
        if (c == ';' || c == '{' || c == '}' || c == '\\') {
            PutBack(c);
            Dispatch();
            return;
        }
        word_ += (char)c;
        if (!GetChar(&c))
            return;
    }
}

void RtfReader::ReadHexEscape(int first)
{
    /* A character that is no hex digit ends the escape and is read again,
       so a brace or backslash after a broken escape keeps its meaning. */
    int high = HexDigitValue(first);
    if (high < 0) {
        PutBack(first);
        return;
    }
    int second;
    if (!GetChar(&second))
        return;
    int low = HexDigitValue(second);
    if (low < 0) {
        PutBack(second);
        return;
    }
    int value = high * 16 + low;
    if (value == 0)
        return; /* a NUL would cut the plain text short */
    WriteRunByte(value);
}

int RtfReader::RunCodePage() const
{
    int font = current_->font >= 0 ? current_->font : defaultFont_;
    for (const auto& entry : fontCodePages_)
        if (entry.first == font)
            return entry.second;
    return documentCodePage_;
}

void RtfReader::WriteRunByte(int byte)
{
    if (fallbackSkip_ > 0 && pendingLead_ < 0) {
        fallbackSkip_--;
        return;
    }
    int codePage = RunCodePage();
    if (codePage == DOX_TEXT_CODE_PAGE) {
        pendingLead_ = -1;
        WriteText((signed char)byte);
        return;
    }
    char bytes[2];
    int count = 0;
    if (pendingLead_ >= 0) {
        bytes[count++] = (char)pendingLead_;
        pendingLead_ = -1;
    } else if (IsDBCSLeadByteEx((UINT)codePage, (BYTE)byte)) {
        pendingLead_ = byte;
        return;
    }
    bytes[count++] = (char)byte;
    if (count == 1 && byte < 0x80) {
        WriteText(byte);
        return;
    }
    WCHAR wide[2];
    if (MultiByteToWideChar((UINT)codePage, 0, bytes, count, wide, 2) == 1)
        WriteWideAsGbk(wide[0]);
    else
        WriteText('?');
}

void RtfReader::WriteWideAsGbk(wchar_t wide)
{
    char bytes[8];
    int count = GbkBytesOf(wide, bytes);
    if (count == 0)
        WriteText('?');
    for (int i = 0; i < count; i++)
        WriteText((signed char)bytes[i]);
}

void RtfReader::SetDocumentCodePage(int codePage)
{
    if (codePage > 0 && IsValidCodePage((UINT)codePage))
        documentCodePage_ = codePage;
}

void RtfReader::ReadFontTable()
{
    /* Braces and escapes count as in SkipGroup; only the control words
       \f and \fcharset are read. */
    int depth = 1;
    int font = -1;
    int c;
    bool have = GetChar(&c);
    while (have && depth > 0) {
        if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            have = depth > 0 && GetChar(&c);
            continue;
        }
        if (c != '\\') {
            have = GetChar(&c);
            continue;
        }
        if (!GetChar(&c))
            return;
        if (!IsLetter(c)) {
            /* a control symbol: \\, \{, \} and the \' of a name's byte */
            have = GetChar(&c);
            continue;
        }
        std::string word;
        while (have && IsLetter(c)) {
            word += (char)c;
            have = GetChar(&c);
        }
        std::string digits;
        while (have && (IsDigit(c) || (c == '-' && digits.empty()))) {
            digits += (char)c;
            have = GetChar(&c);
        }
        if (have && c == ' ')
            have = GetChar(&c);
        int parameter = digits.empty() ? 1 : ParseParameter(digits.c_str());
        if (word == "f") {
            font = parameter;
        } else if (word == "fcharset" && font >= 0) {
            int codePage = CodePageOfCharset(parameter);
            if (codePage != 0)
                fontCodePages_.emplace_back(font, codePage);
        }
    }
}

void RtfReader::Dispatch()
{
    size_t split = 1;
    while (split < word_.size() && word_[split] != '-' && !IsDigit((unsigned char)word_[split]))
        split++;
    std::string_view keyword(word_.data() + 1, split - 1);
    int parameter = split < word_.size() ? ParseParameter(word_.c_str() + split) : 1;
    auto it = keywords_.find(keyword);
    if (it == keywords_.end()) {
        logger_.Stream(1) << ".\\docformat\\RtfReader" << 308 << "Command " << keyword << " not found\n";
        return;
    }
    it->second->Handle(*this, parameter);
}

void RtfReader::UpdateTableState()
{
    if (current_->intbl != 0 || current_->cols != 0) {
        if (!inTable) {
            writer_.WriteTableEvent(DOX_TABLE_BEGIN);
            writer_.WriteTableEvent(DOX_ROW_BEGIN);
            writer_.WriteTableEvent(DOX_CELL_BEGIN);
            inTable = rowOpen = cellOpen = true;
            return;
        }
        if (!rowOpen) {
            writer_.WriteTableEvent(DOX_ROW_BEGIN);
            rowOpen = true;
        }
        if (!cellOpen) {
            writer_.WriteTableEvent(DOX_CELL_BEGIN);
            cellOpen = true;
        }
    } else if (inTable) {
        writer_.WriteTableEvent(DOX_TABLE_END);
        inTable = false;
    }
}

void RtfReader::WriteText(int code)
{
    if (fallbackSkip_ > 0) {
        fallbackSkip_--;
        return;
    }
    BeforeText();
    writer_.WriteChar(&code);
}

void RtfReader::WriteUnicode(int n)
{
    fallbackSkip_ = 0;
    if (n < 0)
        n += 65536;
    if (n <= 0 || n > 0xFFFF)
        return;
    char bytes[8];
    int count = GbkBytesOf((WCHAR)n, bytes);
    if (count == 0)
        return; /* not in GBK: the fallback text stands for it */
    for (int i = 0; i < count; i++)
        WriteText((signed char)bytes[i]);
    fallbackSkip_ = current_->unicodeSkip;
}

void RtfReader::SkipGroup()
{
    int depth = 1;
    int c;
    while (depth > 0 && GetChar(&c)) {
        if (c == '\\') {
            /* An escaped brace does not count. */
            if (!GetChar(&c))
                return;
        } else if (c == '{') {
            depth++;
        } else if (c == '}') {
            depth--;
        }
    }
}

void RtfReader::ReadColourTable()
{
    /* Entries are gathered first: the group's closing brace ends the group
       below, and the style current then gets them. */
    RtfColour parsing = current_->parsing;
    std::vector<RtfColour> added;
    std::string word;
    bool collecting = false;
    int depth = 1;
    int c;
    while (depth > 0) {
        if (!GetChar(&c))
            break;
        if (!collecting) {
            if (c == ';')
                added.push_back(parsing);
            else if (c == '\\') {
                collecting = true;
                word.clear();
            } else if (c == '{')
                depth++;
            else if (c == '}')
                depth--;
            continue;
        }
        if (c != ';' && c != '\\' && c != '{' && c != '}') {
            word += (char)c;
            continue;
        }
        PutBack(c);
        collecting = false;
        size_t split = 0;
        while (split < word.size() && word[split] != '-' && !IsDigit((unsigned char)word[split]))
            split++;
        int value = split < word.size() ? ParseParameter(word.c_str() + split) : 1;
        std::string keyword = word.substr(0, split);
        if (keyword == "red") {
            parsing.redUnset = 0;
            parsing.red = value;
        } else if (keyword == "green") {
            parsing.greenUnset = 0;
            parsing.green = value;
        } else if (keyword == "blue") {
            parsing.blueUnset = 0;
            parsing.blue = value;
        } else {
            logger_.Stream(2) << ".\\docformat\\RtfReader" << 519 << "Not recognised\n";
        }
    }
    /* The closing brace is read here, so the group ends here: its saved
       style leaves the stack. The table, and whatever the group changed
       before it, stays in effect after the group. */
    if (depth == 0 && !stack_.empty() && --stack_.back().second == 0)
        stack_.pop_back();
    RtfStyle& style = EditStyle();
    for (const RtfColour& colour : added)
        style.colours.push_back(colour);
    style.parsing = parsing;
}

}  // namespace DoxEngine
