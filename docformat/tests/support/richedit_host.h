/*
 * richedit_host.h - a real Rich Edit 2.0 control for the converter's tests.
 *
 * Creates a hidden RichEdit20W window (riched20.dll), types formatted text
 * into it, streams RTF in and out, and reads its text and character
 * formats back. The tests use it to check that the RTF writer's output
 * loads, and the fixture maker uses it to record the RTF that a real rich
 * edit writes for the sample documents. UI thread only; needs a display
 * (Xvfb under Wine).
 */
#ifndef VANTRI_DOCFORMAT_TESTS_RICHEDIT_HOST_H
#define VANTRI_DOCFORMAT_TESTS_RICHEDIT_HOST_H

#include <windows.h>
#include <richedit.h>

#include <string>

class RichEditHost {
public:
    RichEditHost();
    ~RichEditHost();

    /* True when the control was created. */
    bool Ok() const { return window_ != NULL; }

    /* Appends text at the end with the given character format (NULL: the
       format of the insertion point). */
    void Append(const wchar_t* text, const CHARFORMAT2W* format);

    /* Replaces the whole content (or, with selection, inserts at the end)
       by streaming RTF in; returns the number of bytes the control took. */
    long StreamInRtf(const std::string& rtf, bool atEnd);

    /* The content as RTF. */
    std::string StreamOutRtf();

    /* The content as UTF-16 text; paragraphs end with CR. */
    std::wstring Text();

    /* The character format of the character at pos. */
    CHARFORMAT2W FormatAt(int pos);

    /* The control's window. */
    HWND Window() const { return window_; }

private:
    HMODULE library_;
    HWND window_;
};

/* A character format with face, size in points, effects and colour
   (CLR_INVALID: automatic colour). */
CHARFORMAT2W RichEditFormat(const wchar_t* face, int points, DWORD effects, COLORREF colour, BYTE charset);

/* The sample documents recorded as fixtures. */
enum RichEditSample {
    SAMPLE_FORMATTING = 0, /* fonts, colours, bold/italic/underline, line breaks */
    SAMPLE_CHINESE,        /* Chinese text in a GB2312 font */
    SAMPLE_CHINESE_ANSI,   /* Chinese text in a Western font */
    SAMPLE_TABLE,          /* a two-by-two table between paragraphs */
    SAMPLE_CHAT,           /* a chat line as the chat window sends it */
    SAMPLE_COUNT
};

/* Fixture file name (without folder) of a sample, e.g. "formatting.rtf". */
const char* RichEditSampleName(int sample);

/* The bytes of a fixture file, read from "fixtures" in the working folder
   (empty when missing). */
std::string ReadFixtureFile(const std::string& name);

/* The plain text a sample converts to (its ".txt" fixture, GBK). */
std::string SampleExpectedText(int sample);

/* Types sample into an empty host. */
void RichEditTypeSample(RichEditHost& host, int sample);

#endif
