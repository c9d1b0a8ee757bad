// CopyToolTipText: a tip text put into a tool tip's request, wide and ANSI,
// cut to the request's 80-unit buffer at a whole character.
#include <gtest/gtest.h>

#include "uikit/tool_tip_text.h"

namespace {

TEST(ToolTipText, FitsTheRequestBuffer)
{
    struct {
        CString text;
        std::wstring wide; // what a TTN_NEEDTEXTW request receives
        std::wstring ansi; // what a TTN_NEEDTEXTA request shows, read back
    } cases[] = {
        {L"关闭", L"关闭", L"关闭"},
        {L"", std::wstring(), std::wstring()},
        {CString(L'x', 100), std::wstring(79, L'x'), std::wstring(79, L'x')},
        // 80 bytes hold 39 double-byte characters and the NUL, never half of one.
        {CString(L'长', 100), std::wstring(79, L'长'), std::wstring(39, L'长')},
        {CString(L"a") + CString(L'长', 50), L"a" + std::wstring(50, L'长'), L"a" + std::wstring(39, L'长')},
    };
    for (const auto& c : cases) {
        NMTTDISPINFOW wide = {};
        wide.hdr.code = TTN_NEEDTEXTW;
        CopyToolTipText(&wide.hdr, c.text);
        EXPECT_EQ(c.wide, std::wstring(wide.szText));

        NMTTDISPINFOA ansi = {};
        memset(ansi.szText, 'z', sizeof(ansi.szText));
        ansi.hdr.code = TTN_NEEDTEXTA;
        CopyToolTipText(&ansi.hdr, c.text);
        wchar_t back[81] = {};
        ::MultiByteToWideChar(CP_THREAD_ACP, 0, ansi.szText, -1, back, 81);
        EXPECT_EQ(c.ansi, std::wstring(back));
    }
}

} // namespace
