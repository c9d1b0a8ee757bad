// Seeded mutations (see fuzz_input.h).
#include "tests/fuzz/fuzz_input.h"

#include <string.h>

// Adds the fixed increment to the state, then mixes the sum with two multiply-and-shift rounds;
// the same seed gives the same sequence on any platform.
uint64_t FuzzRandom::Next()
{
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The target goes into the seed from bit 48 and the stream from bit 40; the index is folded into a
// second generator seeded from the first output, so neighbouring indices give unrelated values.
// Stream 1 feeds the mutations and stream 2 the side choices, so neither shifts the other.
static uint64_t Mix(uint64_t seed, int target, int64_t index, uint64_t stream)
{
    FuzzRandom random(seed ^ ((uint64_t)target << 48) ^ (stream << 40));
    uint64_t a = random.Next();
    FuzzRandom second(a ^ (uint64_t)index);
    return second.Next();
}

FuzzRandom FuzzSideRandom(uint64_t seed, int target, int64_t index)
{
    return FuzzRandom(Mix(seed, target, index, 2));
}

// Markup and syntax that most of the parsers here share.
static const char* const kCommonTokens[] = {
    "<", ">", "/>", "</", "<!--", "-->", "<?", "?>", "<![CDATA[", "]]>", "<!DOCTYPE a [<!ENTITY e 'x'>]>", "&amp;",
    "&#0;", "&#xFFFF;", "&e;", "'", "\"", "=", " ", "\r\n", "\t", "{", "}", "[", "]", ":", ",", "\\", "\\u0000",
    "\xc4\xe3", "\xe4\xbd\xa0", "\xff\xfe", "\xed\xa0\x80", "\xc0\x80", "\x80", "\0", "xmlns='a'", "xmlns:x='b'"};

static const char* const kNumbers[] = {"0", "-1", "1", "2147483647", "2147483648", "-2147483649", "4294967296",
                                       "99999999999999999999", "1e308", "-0", "65535", "65536", "0x7fffffff"};

static void Cap(std::string* text, size_t maxSize)
{
    if (text->size() > maxSize)
        text->resize(maxSize);
}

static size_t Position(FuzzRandom& random, const std::string& text)
{
    // From 0 to size inclusive, so an insert can also append at the end.
    return (size_t)random.Below(text.size() + 1);
}

// One mutation of text.
static void Mutate(const FuzzCorpus& corpus, FuzzRandom& random, std::string* text)
{
    size_t size = text->size();
    // Eleven cases, with 2 and 3 both inserting tokens, so tokens come twice as often as any other
    // mutation.
    switch (random.Below(11)) {
    case 0: // flip a bit
        if (size > 0)
            (*text)[random.Below(size)] ^= (char)(1 << random.Below(8));
        break;
    case 1: // any byte
        if (size > 0)
            (*text)[random.Below(size)] = (char)random.Below(256);
        break;
    case 2: // a token of this parser
    case 3: {
        // When the target has tokens, its own are used two times in three; OneIn(3) picks the
        // shared list.
        const std::string token = corpus.tokens.empty() || random.OneIn(3)
                                      ? std::string(kCommonTokens[random.Below(sizeof kCommonTokens /
                                                                              sizeof kCommonTokens[0])])
                                      : corpus.tokens[random.Below(corpus.tokens.size())];
        // The shared "\0" entry becomes an empty std::string, so an empty token is inserted as one
        // NUL byte.
        text->insert(Position(random, *text), token.empty() ? std::string(1, '\0') : token);
        break;
    }
    case 4: { // delete a run
        if (size == 0)
            break;
        size_t at = random.Below(size);
        // One time in four up to the rest of the text, otherwise at most 16 bytes: size 100 and at
        // 90 gives 1 to 10 bytes.
        size_t length = 1 + random.Below(random.OneIn(4) ? size - at : (size - at < 16 ? size - at : 16));
        text->erase(at, length);
        break;
    }
    case 5: { // repeat a run many times (nesting, long words, huge tables)
        if (size == 0)
            break;
        size_t at = random.Below(size);
        size_t length = 1 + random.Below(size - at < 64 ? size - at : 64);
        std::string run = text->substr(at, length);
        size_t times = 1 + random.Below(random.OneIn(4) ? 20000 : 64);
        // Keeps the repetition near maxSize: a 10-byte run, maxSize 1000 and 20000 times becomes
        // 101 times (1010 bytes), and Cap trims the excess afterwards.
        if (run.size() * times > corpus.maxSize)
            times = corpus.maxSize / run.size() + 1;
        std::string repeated;
        repeated.reserve(run.size() * times);
        for (size_t i = 0; i < times; i++)
            repeated += run;
        text->insert(at, repeated);
        break;
    }
    case 6: { // copy a run elsewhere
        if (size == 0)
            break;
        size_t at = random.Below(size);
        size_t length = 1 + random.Below(size - at);
        std::string run = text->substr(at, length);
        text->insert(Position(random, *text), run);
        break;
    }
    case 7: { // a piece of another seed
        const std::string& other = corpus.seeds[random.Below(corpus.seeds.size())];
        if (other.empty())
            break;
        size_t at = random.Below(other.size());
        size_t length = 1 + random.Below(other.size() - at);
        text->insert(Position(random, *text), other.substr(at, length));
        break;
    }
    case 8: // cut short
        text->resize(Position(random, *text));
        break;
    case 9: { // random bytes
        size_t count = 1 + random.Below(16);
        std::string bytes;
        for (size_t i = 0; i < count; i++)
            bytes += (char)random.Below(256);
        text->insert(Position(random, *text), bytes);
        break;
    }
    case 10: { // an extreme number in place of one
        size_t at = Position(random, *text);
        // Looks for a digit from a random position, then from the start; the whole run of digits
        // is replaced, e.g. "w=120;" may become "w=-1;". With no digit anywhere, the number is
        // inserted at that position.
        size_t start = text->find_first_of("0123456789", at);
        if (start == std::string::npos)
            start = text->find_first_of("0123456789");
        std::string number = kNumbers[random.Below(sizeof kNumbers / sizeof kNumbers[0])];
        if (start == std::string::npos) {
            text->insert(at, number);
            break;
        }
        size_t end = text->find_first_not_of("0123456789", start);
        text->replace(start, (end == std::string::npos ? text->size() : end) - start, number);
        break;
    }
    }
    // Applied after every mutation, so no stacked round can push the text past maxSize.
    Cap(text, corpus.maxSize);
}

std::string FuzzMakeInput(const FuzzCorpus& corpus, uint64_t seed, int target, int64_t index)
{
    // The first seeds.size() inputs are the seeds unchanged.
    if (index < (int64_t)corpus.seeds.size())
        return corpus.seeds[(size_t)index];
    FuzzRandom random(Mix(seed, target, index, 1));
    // The seed list must not be empty: Below(0) would divide by zero.
    std::string text = corpus.seeds[random.Below(corpus.seeds.size())];
    // One time in four, 1 to 8 rounds, otherwise 1 to 3.
    int rounds = 1 + (int)random.Below(random.OneIn(4) ? 8 : 3);
    for (int i = 0; i < rounds; i++)
        Mutate(corpus, random, &text);
    return text;
}
