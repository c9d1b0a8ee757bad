/*
 * logger_test.cpp - the converter's diagnostic sink.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "docformat/dox_logger.h"

using DoxEngine::Logger;

namespace {

TEST(Logger, LevelsGoToTheirStreamsOrNowhere)
{
    std::ostringstream one, two;
    Logger logger;
    logger.Register(1, &one);
    logger.Stream(1) << "first";
    logger.Stream(2) << "dropped";
    EXPECT_EQ(one.str(), "first");
    EXPECT_FALSE(logger.Stream(2).good()); /* the swallowing stream has no buffer */

    // A copy carries the original's registrations. Registering level 2 on the copy, and clearing
    // its level 1 with NULL, leaves the original logger's streams as they were.
    Logger copy = logger;
    copy.Register(2, &two);
    copy.Stream(2) << "copy only";
    logger.Stream(2) << "still dropped";
    EXPECT_EQ(two.str(), "copy only");

    copy.Register(1, NULL);
    copy.Stream(1) << "gone";
    logger.Stream(1) << " second";
    EXPECT_EQ(one.str(), "first second");
}

}  // namespace
