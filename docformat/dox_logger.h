/*
 * dox_logger.h - the converter's diagnostic sink.
 *
 * Readers, writers and styles report problems in the documents they read
 * (unknown RTF words, stray braces, bad colour indexes) to a Logger: a map
 * from a level to an output stream. A level with no registered stream goes
 * to a stream without a buffer that swallows everything, so a Logger with no
 * streams (the one ConvertRtfToText uses) discards every message.
 *
 * Every reader, writer and style keeps its own copy; copies share the map
 * until one of them registers a stream, so copying is cheap. A Logger and
 * its copies belong to one conversion on one thread; each thread has its own
 * swallowing stream.
 */
#ifndef VANTRI_DOCFORMAT_DOX_LOGGER_H
#define VANTRI_DOCFORMAT_DOX_LOGGER_H

#include <map>
#include <memory>
#include <ostream>

namespace DoxEngine {

class Logger {
public:
    Logger();

    /* Sends messages of this level to stream (not owned; it must outlive
       every copy made after this call). NULL removes the level. */
    void Register(int level, std::ostream* stream);

    /* The stream registered for level, or the swallowing stream. */
    std::ostream& Stream(int level) const;

private:
    typedef std::map<int, std::ostream*> StreamMap;
    std::shared_ptr<StreamMap> streams_; /* NULL while no stream is registered */
};

}  // namespace DoxEngine

#endif
