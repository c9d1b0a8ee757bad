// Received lines keep their indent when they wrap: the main window indents a
// received message's RTF, and the chat view (a rich edit) shows every line
// of a long paragraph, its wrapped ones too, at that indent. Real main
// window and its hidden rich edit; a bare rich edit as the view.
#include "conversation/tests/chat/chat_test_support.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "conversation/shell_hooks.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"
#include "res/resource.h"
#include "shell/main_dlg.h"
#include "uikit/system_tray.h"

namespace {

class ChatIndentTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        ASSERT_EQ(0, InitClientTables());
        ConversationInstall();
        tray_ = new CSystemTray();
        HICON icon = (HICON)LoadImageW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDI_TRAY_ONLINE), IMAGE_ICON, 16, 16,
                                       LR_SHARED);
        ASSERT_TRUE(tray_->Create(GetModuleHandleW(NULL), NULL, L"Vantri", icon));
        main_ = new CMAINDlg;
        ASSERT_TRUE(main_->Create(IDD_MAIN, NULL));
    }
    void TearDown() override
    {
        if (main_ != NULL) {
            main_->DestroyWindow();
            delete main_;
            g_clientContext->mainWindow = NULL;
        }
        delete tray_;
        ChatTest::TearDown();
    }
    // The x of each line's first character once rtf is in a narrow view.
    std::vector<int> LineStarts(const char* rtf)
    {
        CRichEditCtrl view;
        EXPECT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 160, 400), main_, 4711));
        view.SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), TRUE);
        struct Source {
            const char* text;
            size_t at;
        } source = {rtf, 0};
        EDITSTREAM stream = {(DWORD_PTR)&source, 0, [](DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* got) -> DWORD {
                                 Source* s = (Source*)cookie;
                                 LONG left = (LONG)(strlen(s->text) - s->at);
                                 *got = left < size ? left : size;
                                 memcpy(buffer, s->text + s->at, *got);
                                 s->at += *got;
                                 return 0;
                             }};
        view.SendMessage(EM_STREAMIN, SF_RTF, (LPARAM)&stream);
        std::vector<int> starts;
        int lines = (int)view.SendMessage(EM_GETLINECOUNT);
        for (int i = 0; i < lines; i++) {
            int index = (int)view.SendMessage(EM_LINEINDEX, i);
            if (index >= view.GetTextLength())
                break; // the empty last line
            POINTL at = {};
            view.SendMessage(EM_POSFROMCHAR, (WPARAM)&at, index);
            starts.push_back((int)at.x);
        }
        view.DestroyWindow();
        return starts;
    }

    CSystemTray* tray_ = NULL;
    CMAINDlg* main_ = NULL;
};

TEST_F(ChatIndentTest, AReceivedLineThatWrapsKeepsItsIndentOnEveryLine)
{
    // As senders write a message: plain text, and text after a first-line
    // offset of its own (which the indent keeps).
    const char* bodies[] = {
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\viewkind4\\uc1\\pard\\f0\\fs18 "
        "a long received line of a chat that wraps onto further lines in the narrow view, and then once more\\par}",
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\viewkind4\\uc1\\pard\\f0\\fs18 "
        "first paragraph that wraps onto a second line at the least\\par second paragraph, long enough to "
        "wrap as well\\par}",
    };
    for (const char* body : bodies) {
        char* indented = main_->IndentRtf(body);
        ASSERT_NE(nullptr, indented);
        std::vector<int> plain = LineStarts(body);
        std::vector<int> starts = LineStarts(indented);
        free(indented);
        ASSERT_GE(starts.size(), 3u) << "the paragraphs wrap";
        ASSERT_FALSE(plain.empty());
        EXPECT_GT(starts[0], plain[0] + 10) << "indented (250 twips)";
        for (size_t i = 1; i < starts.size(); i++)
            EXPECT_EQ(starts[0], starts[i]) << "line " << i;
    }
}

} // namespace
