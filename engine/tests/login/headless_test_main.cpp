// main of the GoogleTest programs that run an engine client in their own
// process (HeadlessClient): the engine goes offline once the tests are done,
// and the process then ends at once (see HeadlessClient::EndProcess).
#include <gtest/gtest.h>

#include "engine/client_context.h"
#include "engine/tests/login/headless_client.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (g_clientContext != NULL)
        HeadlessClient::GoOffline(10000);
    return HeadlessClient::EndProcess(result);
}
