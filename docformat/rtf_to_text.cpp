/*
 * rtf_to_text.cpp - the RTF-to-plain-text entry (see rtf_to_text.h).
 * Runs on the UI thread; each call builds and drops its own reader and writer.
 */
#include "docformat/rtf_to_text.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "docformat/registry.h"
#include "foundation/thread_error.h"

using namespace DoxEngine;

char* ConvertRtfToText(const char* rtf)
{
    if (!rtf)
        return NULL;
    try {
        Logger logger; /* no streams: diagnostics are discarded */
        std::istringstream in(rtf);
        std::ostringstream out;
        std::unique_ptr<WriterInterface> writer(WriterRegistry().at(DOX_FORMAT_TEXT)->Create(out, logger));
        std::unique_ptr<ReadInterface> reader(ReaderRegistry().at(DOX_FORMAT_RTF)->Create(in, *writer, logger));
        while (reader->Read()) {
        }
        reader.reset();
        writer.reset();
        const std::string text = out.str();
        char* result = (char*)calloc(text.size() + 1, 1);
        if (!result) {
            SetError(ERR_MEMORY, NULL);
            return NULL;
        }
        memcpy(result, text.data(), text.size());
        return result;
    } catch (...) {
        /* Only allocation failures inside the streams can get here. */
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
}
