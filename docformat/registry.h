/*
 * registry.h - reader and writer factories and their registries.
 *
 * Each reader and writer is made by a factory held in a process-wide
 * registry under a numeric id: 1 RTF, 2 HTML, 3 plain text (the same ids in
 * both registries). The registries are built on first use, without a lock
 * (the client uses them on the UI thread only), and live until the process
 * ends. ConvertRtfToText takes reader 1 and writer 3.
 */
#ifndef VANTRI_DOCFORMAT_REGISTRY_H
#define VANTRI_DOCFORMAT_REGISTRY_H

#include <istream>
#include <map>
#include <memory>
#include <ostream>

#include "docformat/doc_interfaces.h"

namespace DoxEngine {

/* Registry ids. */
enum {
    DOX_FORMAT_RTF = 1,
    DOX_FORMAT_HTML = 2,
    DOX_FORMAT_TEXT = 3
};

class ReaderFactory {
public:
    /* A new reader on (in, writer, logger); the caller deletes it. */
    virtual ReadInterface* Create(std::istream& in, WriterInterface& writer, const Logger& logger) = 0;

protected:
    ~ReaderFactory() {}
};

template <class READER>
class ReaderFactoryTemplate : public ReaderFactory {
public:
    ReadInterface* Create(std::istream& in, WriterInterface& writer, const Logger& logger) override
    {
        return new READER(in, writer, logger);
    }
};

class WriterFactory {
public:
    /* A new writer on (out, logger); the caller deletes it, which writes
       the writer's epilogue. */
    virtual WriterInterface* Create(std::ostream& out, const Logger& logger) = 0;

protected:
    ~WriterFactory() {}
};

template <class WRITER>
class WriterFactoryTemplate : public WriterFactory {
public:
    WriterInterface* Create(std::ostream& out, const Logger& logger) override { return new WRITER(out, logger); }
};

typedef std::map<int, std::shared_ptr<ReaderFactory>> ReaderFactoryMap;
typedef std::map<int, std::shared_ptr<WriterFactory>> WriterFactoryMap;

/* The reader factories by id (1 RTF, 2 HTML, 3 plain text). */
ReaderFactoryMap& ReaderRegistry();

/* The writer factories by id (1 RTF, 2 HTML, 3 plain text). */
WriterFactoryMap& WriterRegistry();

}  // namespace DoxEngine

#endif
