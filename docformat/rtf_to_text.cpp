/*
 * rtf_to_text.cpp - the RTF-to-plain-text entry (see rtf_to_text.h).
 * Runs on the UI thread; each call builds and drops its own reader and writer.
 */
#include "docformat/rtf_to_text.h"

#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <ostream>

#include "docformat/registry.h"
#include "foundation/thread_error.h"

using DoxEngine::DOX_FORMAT_RTF;
using DoxEngine::DOX_FORMAT_TEXT;
using DoxEngine::Logger;
using DoxEngine::ReaderRegistry;
using DoxEngine::ReadInterface;
using DoxEngine::WriterInterface;
using DoxEngine::WriterRegistry;

namespace {

/* Reads a caller's text in place, without copying it into a string stream. */
class TextInputBuffer : public std::streambuf {
public:
    TextInputBuffer(const char* text, size_t length)
    {
        char* begin = const_cast<char*>(text); /* never written: no put area, no put-back */
        setg(begin, begin, begin + length);
    }
};

/*
 * Collects the plain text straight in a C-heap buffer that becomes the
 * result, so the text is not copied out of a string stream at the end.
 * Growth failures throw std::bad_alloc like a string stream would.
 */
class TextOutputBuffer : public std::streambuf {
public:
    explicit TextOutputBuffer(size_t expected) : data_(NULL), capacity_(0) { Grow(expected < 64 ? 64 : expected); }
    ~TextOutputBuffer() override { free(data_); }

    /* The text as a NUL-terminated C-heap buffer of exactly its length + 1
       bytes; the caller frees it with free(). */
    char* Release()
    {
        size_t length = (size_t)(pptr() - pbase());
        if (length + 1 > capacity_)
            Grow(length + 1);
        data_[length] = '\0';
        char* result = (char*)realloc(data_, length + 1);
        if (!result)
            result = data_; /* shrinking failed: the larger block serves as well */
        data_ = NULL;
        capacity_ = 0;
        setp(NULL, NULL);
        return result;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Grow(capacity_ * 2);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

private:
    void Grow(size_t capacity)
    {
        size_t used = data_ ? (size_t)(pptr() - pbase()) : 0;
        char* grown = (char*)realloc(data_, capacity);
        if (!grown)
            throw std::bad_alloc();
        data_ = grown;
        capacity_ = capacity;
        setp(data_, data_ + capacity_);
        for (size_t left = used; left > 0;) {
            int step = left > 0x40000000 ? 0x40000000 : (int)left;
            pbump(step);
            left -= (size_t)step;
        }
    }

    char* data_;
    size_t capacity_;
};

}  // namespace

char* ConvertRtfToText(const char* rtf)
{
    if (!rtf)
        return NULL;
    try {
        Logger logger; /* no streams: diagnostics are discarded */
        size_t length = strlen(rtf);
        TextInputBuffer input(rtf, length);
        std::istream in(&input);
        /* Plain text is rarely longer than its RTF. */
        TextOutputBuffer output(length + 1);
        std::ostream out(&output);
        std::unique_ptr<WriterInterface> writer(WriterRegistry().at(DOX_FORMAT_TEXT)->Create(out, logger));
        std::unique_ptr<ReadInterface> reader(ReaderRegistry().at(DOX_FORMAT_RTF)->Create(in, *writer, logger));
        while (reader->Read()) {
        }
        reader.reset();
        writer.reset();
        return output.Release();
    } catch (...) {
        /* Only allocation failures can get here. */
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
}
