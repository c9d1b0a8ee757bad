/*
 * char_input.h - one-character input with one character of put-back, for
 * the readers.
 *
 * Readers take their input one character at a time straight from the
 * stream's buffer; at the end the stream is marked failed (end of file), as
 * a formatted read would leave it. One reader, one thread.
 */
#ifndef VANTRI_DOCFORMAT_CHAR_INPUT_H
#define VANTRI_DOCFORMAT_CHAR_INPUT_H

#include <istream>

namespace DoxEngine {

class CharInput {
public:
    /* A stream that has failed already, or has no buffer, is at its end. */
    explicit CharInput(std::istream& in)
        : in_(in), buf_(in.rdbuf()), pushedBack_(-1), ended_(!in.good() || !in.rdbuf())
    {
    }

    /* Next character (0-255) in *c; false at end of input. */
    bool Get(int* c)
    {
        if (pushedBack_ < 0 && !ended_) {
            int r = buf_->sbumpc();
            if (r != std::char_traits<char>::eof()) {
                *c = r;
                return true;
            }
        }
        return GetSlow(c);
    }

    /* Gives c back to the next Get (one character). */
    void PutBack(int c) { pushedBack_ = c & 0xFF; }

    /* True once Get has nothing more to give. */
    bool Ended() const { return ended_ && pushedBack_ < 0; }

private:
    bool GetSlow(int* c)
    {
        if (pushedBack_ >= 0) {
            *c = pushedBack_;
            pushedBack_ = -1;
            return true;
        }
        if (!ended_) {
            ended_ = true;
            in_.setstate(std::ios::eofbit | std::ios::failbit);
        }
        return false;
    }

    std::istream& in_;
    std::streambuf* buf_;
    int pushedBack_; /* -1 when empty */
    bool ended_;
};

}  // namespace DoxEngine

#endif
