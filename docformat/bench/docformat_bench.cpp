/*
 * docformat_bench.cpp - speed of ConvertRtfToText on a 1 MB RTF body.
 *
 * Builds a 1 MB chat-like RTF body (font and colour tables, runs of
 * formatted ASCII and GBK-escaped Chinese text, paragraph breaks), converts
 * it 30 times and prints the speed of the median run beside that of a
 * plain byte scan of the same buffer, which is the limit for any reader.
 * Output: "name: value unit" lines.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "docformat/rtf_to_text.h"
#include "foundation/precise_clock.h"
#include "tests/support/median.h"

static std::string MakeBody(size_t size)
{
    std::string body = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
                       "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss Arial;}}\r\n"
                       "{\\colortbl ;\\red0\\green0\\blue128;\\red255\\green0\\blue0;}\r\n"
                       "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs21 ";
    const char* const runs[] = {
        "Hello, this is a chat line with some plain ASCII text ",
        "\\b bold words\\b0  and ",
        "\\'c4\\'e3\\'ba\\'c3\\'a3\\'ac\\'ca\\'c0\\'bd\\'e7 ",
        "{\\i italic inside a group} ",
        "\\cf2 red\\cf1  again ",
        "\\par\r\n",
    };
    size_t i = 0;
    while (body.size() < size)
        body += runs[i++ % (sizeof runs / sizeof runs[0])];
    body += "}";
    return body;
}

/* Seconds of the median of `rounds` runs of work. */
template <class WORK>
static double MedianRun(int rounds, WORK work)
{
    std::vector<double> seconds;
    for (int r = 0; r < rounds; r++) {
        double start = SysPreciseMs();
        work();
        seconds.push_back((SysPreciseMs() - start) / 1000.0);
    }
    return Median(seconds);
}

int main()
{
    const size_t size = 1024 * 1024;
    const int rounds = 30;
    std::string body = MakeBody(size);
    double megabytes = (double)body.size() / (1024.0 * 1024.0);

    size_t textBytes = 0;
    bool failed = false;
    double convertSeconds = MedianRun(rounds, [&] {
        char* text = ConvertRtfToText(body.c_str());
        if (!text) {
            failed = true;
            return;
        }
        textBytes = strlen(text);
        free(text);
    });
    if (failed) {
        fprintf(stderr, "conversion failed\n");
        return 1;
    }

    /* The limit: look at every byte once, as a reader must. */
    volatile unsigned long sink = 0;
    double scanSeconds = MedianRun(rounds, [&] {
        unsigned long specials = 0;
        for (size_t i = 0; i < body.size(); i++) {
            char c = body[i];
            if (c == '\\' || c == '{' || c == '}')
                specials++;
        }
        sink = sink + specials;
    });

    printf("rtf_body_size: %.2f MB\n", megabytes);
    printf("rtf_text_size: %.2f MB\n", (double)textBytes / (1024.0 * 1024.0));
    printf("convert_rtf_to_text: %.1f MB/s\n", megabytes / convertSeconds);
    printf("byte_scan: %.1f MB/s\n", megabytes / scanSeconds);
    printf("convert_vs_scan: %.1f x\n", scanSeconds > 0 ? convertSeconds / scanSeconds : 0.0);
    return 0;
}
