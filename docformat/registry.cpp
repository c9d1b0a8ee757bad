/*
 * registry.cpp - reader and writer registries (see registry.h).
 */
#include "docformat/registry.h"

#include "docformat/html_reader.h"
#include "docformat/html_writer.h"
#include "docformat/rtf_reader.h"
#include "docformat/rtf_writer.h"
#include "docformat/text_reader.h"
#include "docformat/text_writer.h"

namespace DoxEngine {

// Each id maps to one factory object shared by every caller, and the factories hold no state, so
// one object can make any number of readers. The ids here match the writer map's.
static ReaderFactoryMap* BuildReaderRegistry()
{
    ReaderFactoryMap* registry = new ReaderFactoryMap;
    (*registry)[DOX_FORMAT_RTF] = std::make_shared<ReaderFactoryTemplate<RtfReader>>();
    (*registry)[DOX_FORMAT_HTML] = std::make_shared<ReaderFactoryTemplate<HtmlReader>>();
    (*registry)[DOX_FORMAT_TEXT] = std::make_shared<ReaderFactoryTemplate<TextReader>>();
    return registry;
}

static WriterFactoryMap* BuildWriterRegistry()
{
    WriterFactoryMap* registry = new WriterFactoryMap;
    (*registry)[DOX_FORMAT_RTF] = std::make_shared<WriterFactoryTemplate<RtfWriter>>();
    (*registry)[DOX_FORMAT_HTML] = std::make_shared<WriterFactoryTemplate<HtmlWriter>>();
    (*registry)[DOX_FORMAT_TEXT] = std::make_shared<WriterFactoryTemplate<TextWriter>>();
    return registry;
}

/* Never freed: the factories stay usable until the process ends. */
ReaderFactoryMap& ReaderRegistry()
{
    // Only the first call runs BuildReaderRegistry; every later call, and every reference handed
    // out earlier, refers to the same map.
    static ReaderFactoryMap* registry = BuildReaderRegistry();
    return *registry;
}

// Same scheme as ReaderRegistry, with the writer factories under the same three ids, so a reader
// id and a writer id chosen together pick a conversion.
WriterFactoryMap& WriterRegistry()
{
    static WriterFactoryMap* registry = BuildWriterRegistry();
    return *registry;
}

}  // namespace DoxEngine
