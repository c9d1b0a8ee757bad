/*
 * dox_logger.cpp - the converter's diagnostic sink (see dox_logger.h).
 */
#include "docformat/dox_logger.h"

namespace DoxEngine {

Logger::Logger() {}

void Logger::Register(int level, std::ostream* stream)
{
    /* Copies share the map: give this one its own before changing it. */
    if (!streams_)
        streams_ = std::make_shared<StreamMap>();
    else if (streams_.use_count() > 1)
        streams_ = std::make_shared<StreamMap>(*streams_);
    if (stream)
        (*streams_)[level] = stream;
    else
        streams_->erase(level);
}

std::ostream& Logger::Stream(int level) const
{
    /* Without a buffer every write only sets the stream's bad bit. */
    static thread_local std::ostream swallow(nullptr);
    if (streams_) {
        auto it = streams_->find(level);
        if (it != streams_->end())
            return *it->second;
    }
    return swallow;
}

}  // namespace DoxEngine
