/*
 * recording_writer.h - a writer that records the events it is given, for
 * the converter's tests.
 *
 * Events are kept as short texts: "c65" for WriteChar(65), "p0" for
 * WriteParagraph(0), "t3" for table event 3, and "s" followed by the
 * style's flags for SetStyle ("sBIU", "j2" justification, "#RRGGBB" or
 * "#auto" colour), so a test compares a whole event list at once.
 */
#ifndef VANTRI_DOCFORMAT_TESTS_RECORDING_WRITER_H
#define VANTRI_DOCFORMAT_TESTS_RECORDING_WRITER_H

#include <cstdio>
#include <string>
#include <vector>

#include "docformat/doc_interfaces.h"

/* A list of recorded events, as a test expects them. */
using Events = std::vector<std::string>;

/* The style event of plain text: no emphasis, left aligned, automatic colour. */
const char* const PLAIN_STYLE = "sj0#auto";

class RecordingWriter : public DoxEngine::WriterInterface {
public:
    void WriteChar(int* code) override { events.push_back("c" + std::to_string(*code)); }
    void WriteParagraph(int kind) override { events.push_back("p" + std::to_string(kind)); }
    void WriteTableEvent(int event) override { events.push_back("t" + std::to_string(event)); }
    void SetStyle(const DoxEngine::TextStyle& style) override { events.push_back("s" + Describe(style)); }

    /* The style as "BIU" flags, justification and colour. */
    static std::string Describe(const DoxEngine::TextStyle& style)
    {
        std::string text;
        if (style.bold)
            text += "B";
        if (style.italic)
            text += "I";
        if (style.underline)
            text += "U";
        text += "j" + std::to_string(style.justification);
        if (style.HasColour()) {
            char colour[16];
            snprintf(colour, sizeof colour, "#%02X%02X%02X", style.red & 255, style.green & 255, style.blue & 255);
            text += colour;
        } else {
            text += "#auto";
        }
        return text;
    }

    /* Only the events of one kind ('c', 'p', 't' or 's'). */
    std::vector<std::string> Only(char kind) const
    {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e[0] == kind)
                out.push_back(e);
        return out;
    }

    /* The written characters below 256 as bytes (codes taken mod 256). */
    std::string Text() const
    {
        std::string out;
        for (const std::string& e : events)
            if (e[0] == 'c')
                out += (char)(std::stoi(e.substr(1)) & 255);
        return out;
    }

    std::vector<std::string> events;
};

#endif
