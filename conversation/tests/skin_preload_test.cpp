// The chat window's skin pictures decoded ahead, off the UI thread: once the
// preload thread has ended, the pictures a chat window's toolbar asks for
// come from the skin picture cache without being decoded again.
#include <gtest/gtest.h>

#include "classlib/image.h"
#include "conversation/skin_preload.h"
#include "conversation/tests/conversation_test_support.h"
#include "uikit/skin_path.h"
#include "uikit/skin_picture_cache.h"

namespace {

class SkinPreload : public ConversationTest {};

TEST_F(SkinPreload, TheChatWindowsPicturesAreDecodedBeforeAWindowAsks)
{
    SkinPictureCacheClear();
    HANDLE thread = ChatSkinPreloadStart();
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
    CloseHandle(thread);
    int decoded = SkinPictureDecodeCount();
    for (const wchar_t* name : {L"ChatDlgSkin\\Bold.png", L"ChatDlgSkin\\SendMessage.png", L"ChatDlgSkin\\Record.png"}) {
        SCOPED_TRACE(::testing::Message() << name);
        CImage image;
        EXPECT_EQ(S_OK, SkinPictureLoad(image, SkinFilePath(name)));
        EXPECT_FALSE(image.IsNull());
        EXPECT_EQ(decoded, SkinPictureDecodeCount()) << "decoded again for the window";
    }
}

} // namespace
