/*
 * out_sink.h - byte output for the writers.
 *
 * Writers emit one event per character, so they write straight into the
 * output stream's buffer instead of going through the formatted stream
 * operators. A stream without a buffer writes nothing. Allocation failures
 * of the buffer surface as exceptions, which ConvertRtfToText turns into a
 * NULL result.
 */
#ifndef VANTRI_DOCFORMAT_OUT_SINK_H
#define VANTRI_DOCFORMAT_OUT_SINK_H

#include <cstring>
#include <ostream>

namespace DoxEngine {

class OutSink {
public:
    explicit OutSink(std::ostream& out) : buf_(out.rdbuf()) {}

    void Put(char c)
    {
        if (buf_)
            buf_->sputc(c);
    }
    void Put(const char* text)
    {
        if (buf_)
            buf_->sputn(text, (std::streamsize)strlen(text));
    }
    /* Writes value in decimal. */
    void PutInt(int value)
    {
        char digits[16];
        unsigned int v = value < 0 ? 0u - (unsigned int)value : (unsigned int)value;
        int n = 0;
        do {
            digits[n++] = (char)('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0)
            Put('-');
        while (n > 0)
            Put(digits[--n]);
    }

private:
    std::streambuf* buf_;
};

}  // namespace DoxEngine

#endif
