/*
 * fixture_maker.cpp - records what a real Rich Edit 2.0 writes for the
 * converter's sample documents (not shipped).
 *
 * Usage: docformat_fixture_maker <folder>. Types each sample into a fresh
 * RichEdit20W control, streams it out as RTF and writes it to the folder
 * under the sample's fixture name. Run under Wine with a display.
 */
#include <cstdio>
#include <string>

#include "docformat/tests/support/richedit_host.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: docformat_fixture_maker <folder>\n");
        return 2;
    }
    for (int sample = 0; sample < SAMPLE_COUNT; sample++) {
        RichEditHost host;
        if (!host.Ok()) {
            fprintf(stderr, "cannot create a RichEdit20W control\n");
            return 1;
        }
        RichEditTypeSample(host, sample);
        std::string rtf = host.StreamOutRtf();
        std::string path = std::string(argv[1]) + "\\" + RichEditSampleName(sample);
        FILE* file = fopen(path.c_str(), "wb");
        if (!file || fwrite(rtf.data(), 1, rtf.size(), file) != rtf.size()) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        fclose(file);
        printf("%s: %u bytes\n", path.c_str(), (unsigned)rtf.size());
    }
    return 0;
}
