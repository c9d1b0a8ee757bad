// Smileys in a real Rich Edit 2.0 control through COM, as the client uses the
// control: insertion at the selection, bad hosts and file names, drawing the
// current frame through IViewObject::Draw, frames advancing with the timer,
// the draw notification to the host's parent, and the hover hint.
#include "smiley/tests/smiley_test_support.h"

#include <commctrl.h>

#include <vector>

#include "smiley/smiley_draw_notify.h"

namespace {

// The four frame colours of anim4.gif, in order, written as Canvas::Pixel reports them
// (0x00RRGGBB, the reverse of a COLORREF's byte order).
const DWORD RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, YELLOW = 0xFFFF00;

// Each test gets a fresh frame window with a rich edit and one control made through COM; that
// control only inserts, and each smiley it puts in the text is a separate object
// (InsertsAtTheSelection checks that the inserter's own file name stays empty).
class SmileyRichEditTest : public SmileyComTest {
protected:
    void SetUp() override
    {
        SmileyComTest::SetUp();
        window = new RichEditWindow();
        inserter = NewControl();
        ASSERT_NE(nullptr, inserter);
    }
    void TearDown() override
    {
        // NewControl returns null when CoCreateInstance fails, so the release is guarded; the
        // control and the window go before the base TearDown, which calls OleUninitialize.
        if (inserter)
            inserter->Release();
        delete window;
        SmileyComTest::TearDown();
    }

    // The host goes across as a LONG through HandleToLong, and the path as a BSTR freed when the
    // call returns; the default colour 0x00FFFFFF is white.
    HRESULT Insert(HWND host, const std::wstring& path, OLE_COLOR color = 0x00FFFFFF)
    {
        Bstr name(path);
        return inserter->InsertAniSmiley(HandleToLong(host), name.value, color, 0);
    }
    // Returns -1 when the window hands out no IRichEditOle, so "not a rich edit" is told apart
    // from an empty control (0).
    LONG ObjectCount(HWND host)
    {
        IRichEditOle* ole = NULL;
        SendMessageW(host, EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
        LONG count = ole ? ole->GetObjectCount() : -1;
        if (ole)
            ole->Release();
        return count;
    }
    // The embedded smiley at index (caller releases), and its position.
    template <class Itf>
    Itf* Embedded(LONG index, const IID& iid, LONG* cp = NULL)
    {
        IRichEditOle* ole = window->Ole();
        REOBJECT reo;
        Itf* result = NULL;
        // REO_GETOBJ_POLEOBJ hands back poleobj with a reference, released here after the query,
        // so the caller owns only the returned interface; result stays null when the index is out
        // of range or the interface is not supported.
        if (ole && GetEmbedded(ole, index, &reo) && reo.poleobj) {
            reo.poleobj->QueryInterface(iid, (void**)&result);
            reo.poleobj->Release();
            if (cp)
                *cp = reo.cp;
        }
        if (ole)
            ole->Release();
        return result;
    }
    // Colour in the middle of the object drawn into a canvas.
    DWORD DrawCenter(IViewObject* view)
    {
        // The 26 x 24 bounds match the rectangle the draw notification reports; (13, 12) is their
        // middle, so the sample falls inside the frame. GdiFlush pushes batched GDI calls into the
        // DIB bits before they are read directly.
        Canvas canvas(40, 40, RGB(255, 255, 255));
        RECTL bounds = {0, 0, 26, 24};
        EXPECT_EQ(S_OK, view->Draw(DVASPECT_CONTENT, -1, NULL, NULL, NULL, canvas.dc, &bounds, NULL, NULL, 0));
        GdiFlush();
        return canvas.Pixel(13, 12);
    }
    // Client point a few pixels into the character at cp.
    POINT CharPoint(LONG cp, int dx = 4, int dy = 4)
    {
        POINTL at = {};
        // For Rich Edit 2.0, EM_POSFROMCHAR takes a POINTL pointer in wParam and the character
        // index in lParam; dx and dy move the point inside the character so a hit test lands on it
        // and not on its edge.
        SendMessageW(window->edit, EM_POSFROMCHAR, (WPARAM)&at, cp);
        return POINT{at.x + dx, at.y + dy};
    }

    RichEditWindow* window = nullptr;
    IBlinkfaceCtrl* inserter = nullptr;
};

// Collects every window whose class is the tooltip class (compared without case); returning TRUE
// keeps the enumeration going, so all of them are found.
BOOL CALLBACK CollectTooltip(HWND w, LPARAM p)
{
    wchar_t name[64];
    GetClassNameW(w, name, 64);
    if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0)
        ((std::vector<HWND>*)p)->push_back(w);
    return TRUE;
}

// The tooltip windows of this thread.
std::vector<HWND> Tooltips()
{
    // Only top-level windows of the calling thread are listed; an empty result is how the tests
    // tell that no hint is showing.
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), CollectTooltip, (LPARAM)&found);
    return found;
}

// The one tool of a tooltip: its window and its text.
std::wstring ToolText(HWND tooltip, HWND* toolWindow)
{
    wchar_t text[256] = L"";
    TOOLINFOW info = {};
    // The text buffer must be set before TTM_GETTEXTW, which copies into it; when the tooltip has
    // no tool, "<no tool>" makes the text comparison fail visibly and *toolWindow is left as it
    // was.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.lpszText = text;
    if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, (LPARAM)&info))
        return L"<no tool>";
    *toolWindow = info.hwnd;
    SendMessageW(tooltip, TTM_GETTEXTW, 0, (LPARAM)&info);
    return text;
}

void MouseMove(HWND edit, POINT at)
{
    // Sent, not posted, so the edit has handled the move before the next line counts tooltips; the
    // real cursor does not move.
    SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

}  // namespace

TEST_F(SmileyRichEditTest, InsertsAtTheSelection)
{
    window->SetText(L"ab");
    // Caret after "ab", so the object must land at character position 2.
    window->Select(2, 2);
    std::wstring path = FixturePath(L"anim4.gif");
    ASSERT_EQ(S_OK, Insert(window->edit, path, GetSysColor(COLOR_WINDOW)));
    ASSERT_EQ(1, ObjectCount(window->edit));

    IRichEditOle* ole = window->Ole();
    REOBJECT reo;
    ASSERT_TRUE(GetEmbedded(ole, 0, &reo));
    EXPECT_EQ(2, reo.cp);
    EXPECT_TRUE(IsEqualCLSID(CLSID_BlinkfaceCtrl, reo.clsid));
    EXPECT_TRUE(reo.dwFlags & REO_BELOWBASELINE);
    IBlinkfaceCtrl* smiley = NULL;
    ASSERT_EQ(S_OK, reo.poleobj->QueryInterface(IID_IBlinkfaceCtrl, (void**)&smiley));
    BSTR name = NULL;
    ASSERT_EQ(S_OK, smiley->get_FileName(&name));
    EXPECT_EQ(path, std::wstring(name, SysStringLen(name)));
    SysFreeString(name);
    OLE_COLOR color = 0;
    smiley->get_BackColor(&color);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), color);
    smiley->Release();
    reo.poleobj->Release();
    ole->Release();

    // The inserting instance itself stays empty.
    BSTR own = NULL;
    ASSERT_EQ(S_OK, inserter->get_FileName(&own));
    EXPECT_EQ(0u, SysStringLen(own));
    SysFreeString(own);
}

TEST_F(SmileyRichEditTest, OnlyPictureNamesAreInserted)
{
    std::wstring path = FixturePath(L"anim4.gif");
    // Same file with the extension in capitals: accepted, which shows the extension check ignores
    // case.
    std::wstring upper = path.substr(0, path.size() - 4) + L".GIF";
    struct Case {
        std::wstring name;
        LONG count;
    } cases[] = {
        {upper, 1},
        {FixturePath(L"anim4.txt"), 1},
        {L"gif", 1},
        {std::wstring(), 1},
        {FixturePath(L"missing.png"), 2},  // an empty object
        {FixturePath(L"still.bmp"), 3},
    };
    // All cases share one window, so counts are cumulative: the capitalised .GIF inserts (1);
    // .txt, a bare "gif" and an empty name add nothing; a missing .png still adds an empty object
    // (2); the .bmp adds one (3). Every call returns S_OK either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(S_OK, Insert(window->edit, c.name));
        EXPECT_EQ(c.count, ObjectCount(window->edit));
    }
}

TEST_F(SmileyRichEditTest, BadHostsInsertNothing)
{
    // Null, the frame (the edit's parent), the desktop and a handle value that names no window:
    // none of them is the rich edit, and none may get an object or a failure code.
    HWND hosts[] = {NULL, window->frame, GetDesktopWindow(), (HWND)(INT_PTR)0x7ffe0};
    for (HWND host : hosts)
        EXPECT_EQ(S_OK, Insert(host, FixturePath(L"anim4.gif")));
    EXPECT_EQ(0, ObjectCount(window->edit));
    // A host set through SetHostWindow neither blocks nor redirects an insert into the window
    // passed to InsertAniSmiley.
    EXPECT_EQ(S_OK, inserter->SetHostWindow(HandleToLong(GetDesktopWindow()), 0));
    EXPECT_EQ(S_OK, Insert(window->edit, FixturePath(L"anim4.gif")));
    EXPECT_EQ(1, ObjectCount(window->edit));
}

TEST_F(SmileyRichEditTest, DrawPaintsTheCurrentFrameAndTheTimerAdvancesIt)
{
    ASSERT_EQ(S_OK, Insert(window->edit, FixturePath(L"anim4.gif"), RGB(255, 255, 255)));
    IViewObject* view = Embedded<IViewObject>(0, IID_IViewObject);
    ASSERT_NE(nullptr, view);
    // Right after insertion the first frame is showing.
    EXPECT_EQ(RED, DrawCenter(view));

    SIZEL extent = {};
    IViewObject2* view2 = NULL;
    ASSERT_EQ(S_OK, view->QueryInterface(IID_IViewObject2, (void**)&view2));
    EXPECT_EQ(S_OK, view2->GetExtent(DVASPECT_CONTENT, -1, NULL, &extent));
    // GetExtent reports the object's size, and the object is wider than it is tall.
    EXPECT_GT(extent.cx, extent.cy) << "two pixels wider than the frame";
    view2->Release();

    // Frames follow one another: red, green, blue, yellow, red.
    DWORD expected[] = {GREEN, BLUE, YELLOW, RED};
    // Each colour is awaited in turn for up to 5 s, so the frames must advance in order and wrap
    // back to red.
    for (DWORD color : expected) {
        EXPECT_TRUE(PumpUntil([&] { return DrawCenter(view) == color; }, 5000)) << std::hex << color;
    }
    // Black canvas, so any drawing by the refused aspect would show at the sampled pixel.
    Canvas canvas(40, 40, RGB(0, 0, 0));
    RECTL bounds = {0, 0, 26, 24};
    EXPECT_EQ(E_FAIL, view->Draw(DVASPECT_ICON, -1, NULL, NULL, NULL, canvas.dc, &bounds, NULL, NULL, 0));
    EXPECT_EQ(0u, canvas.Pixel(13, 12)) << "other aspects draw nothing";
    view->Release();
}

TEST_F(SmileyRichEditTest, EmptyObjectDrawsNothing)
{
    // A corrupt picture still gives an object, but Draw fails and leaves the white canvas
    // untouched.
    ASSERT_EQ(S_OK, Insert(window->edit, FixturePath(L"corrupt.gif")));
    ASSERT_EQ(1, ObjectCount(window->edit));
    IViewObject* view = Embedded<IViewObject>(0, IID_IViewObject);
    ASSERT_NE(nullptr, view);
    Canvas canvas(40, 40, RGB(255, 255, 255));
    RECTL bounds = {0, 0, 26, 24};
    EXPECT_EQ(E_FAIL, view->Draw(DVASPECT_CONTENT, -1, NULL, NULL, NULL, canvas.dc, &bounds, NULL, NULL, 0));
    EXPECT_EQ(0xFFFFFFu, canvas.Pixel(13, 12));
    view->Release();
}

TEST_F(SmileyRichEditTest, ParentGetsTheDrawNotification)
{
    std::vector<SmileyDrawNotify> seen;
    // The notification reaches the frame as WM_NOTIFY through FrameProc; the struct is copied
    // because the pointer is only good during the call.
    window->notifyHook = [&](NMHDR* hdr) {
        if (hdr->code == SMILEY_DRAW_NOTIFY_CODE)
            seen.push_back(*(SmileyDrawNotify*)hdr);
    };
    window->SetText(L"ab");
    window->Select(2, 2);
    ASSERT_EQ(S_OK, Insert(window->edit, FixturePath(L"anim4.gif"), GetSysColor(COLOR_WINDOW)));
    // Four entries are two draws, each sent once before and once after painting.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 4; }, 5000));

    for (size_t i = 0; i < 4; i++) {
        const SmileyDrawNotify& n = seen[i];
        EXPECT_EQ(window->edit, n.hdr.hwndFrom);
        EXPECT_EQ(0u, n.hdr.idFrom);
        EXPECT_EQ(sizeof(SmileyDrawNotify), n.cbSize);
        // Stages alternate, starting with the before stage.
        EXPECT_EQ(i % 2 ? SMILEY_STAGE_AFTER : SMILEY_STAGE_BEFORE, n.stage);
        EXPECT_EQ(SMILEY_ACTION_DRAW_WINDOW, n.action) << "opaque and on screen";
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), n.backColor);
        EXPECT_EQ(0u, n.transparent);
        EXPECT_EQ(26, n.rect.right - n.rect.left);
        EXPECT_EQ(24, n.rect.bottom - n.rect.top);
    }
    // The rectangle sits at the object's character, in window coordinates.
    POINT at = CharPoint(2, 0, 0);
    ClientToScreen(window->edit, &at);
    RECT frame;
    GetWindowRect(window->edit, &frame);
    EXPECT_EQ(at.x - frame.left, seen[0].rect.left);
}

TEST_F(SmileyRichEditTest, ParentMayRedirectTheDrawing)
{
    Canvas canvas(420, 220, RGB(0, 0, 0));
    RECT last = {};
    int notifications = 0;
    window->notifyHook = [&](NMHDR* hdr) {
        if (hdr->code != SMILEY_DRAW_NOTIFY_CODE)
            return;
        SmileyDrawNotify* n = (SmileyDrawNotify*)hdr;
        // The hook answers only the before stage, switching to drawing into its own DC; last
        // remembers where that drawing lands, and the canvas is the frame's size, so the rectangle
        // fits.
        if (n->stage == SMILEY_STAGE_BEFORE) {
            n->action = SMILEY_ACTION_DRAW_DC;
            n->hdc = canvas.dc;
            last = n->rect;
            notifications++;
        }
    };
    ASSERT_EQ(S_OK, Insert(window->edit, FixturePath(L"anim4.gif"), RGB(255, 255, 255)));
    std::vector<DWORD> colors;
    PumpUntil(
        [&] {
            if (notifications == 0)
                return false;
            GdiFlush();
            // Samples the middle of the last rectangle and records only changes of colour; three
            // different values in a row show frames advancing in the redirected DC.
            DWORD c = canvas.Pixel(last.left + 13, last.top + 12);
            if (colors.empty() || colors.back() != c)
                colors.push_back(c);
            return colors.size() >= 3;
        },
        5000);
    ASSERT_GE(colors.size(), 3u) << "frames drawn into the parent's device context";
    for (DWORD c : colors)
        EXPECT_TRUE(c == RED || c == GREEN || c == BLUE || c == YELLOW || c == 0) << std::hex << c;

    // Action 5: nothing drawn, the animation goes on.
    window->notifyHook = [&](NMHDR* hdr) {
        SmileyDrawNotify* n = (SmileyDrawNotify*)hdr;
        if (hdr->code == SMILEY_DRAW_NOTIFY_CODE && n->stage == SMILEY_STAGE_BEFORE) {
            n->action = SMILEY_ACTION_NONE;
            notifications++;
        }
    };
    int before = notifications;
    // Notifications keep coming although nothing is drawn, so the timer is still running.
    EXPECT_TRUE(PumpUntil([&] { return notifications >= before + 3; }, 5000));
}

TEST_F(SmileyRichEditTest, HintShowsOverTheSmileyAndGoesAwayOverText)
{
    window->SetText(L"ab");
    window->Select(2, 2);
    ASSERT_EQ(S_OK, Insert(window->edit, FixturePath(L"anim4.gif"), GetSysColor(COLOR_WINDOW)));
    // Text is now "ab", the smiley at position 2, then "cd" at 3 and 4.
    window->Select(3, 3);
    SendMessageW(window->edit, EM_REPLACESEL, FALSE, (LPARAM)L"cd");
    IBlinkfaceCtrl2* smiley = Embedded<IBlinkfaceCtrl2>(0, IID_IBlinkfaceCtrl2);
    ASSERT_NE(nullptr, smiley);
    Bstr hint(L"微笑");
    ASSERT_EQ(S_OK, smiley->SetHint(hint.value));
    smiley->Release();
    // Setting a hint creates no tooltip; one appears only on hover.
    EXPECT_TRUE(Tooltips().empty());

    // Six pixels into the smiley.
    MouseMove(window->edit, CharPoint(2, 6, 6));
    std::vector<HWND> tips = Tooltips();
    ASSERT_EQ(1u, tips.size());
    HWND tool = NULL;
    EXPECT_EQ(L"微笑", ToolText(tips[0], &tool));
    EXPECT_EQ(window->edit, tool);

    // One pixel into "a".
    MouseMove(window->edit, CharPoint(0, 1, 4));
    EXPECT_TRUE(Tooltips().empty()) << "plain text hides the hint";

    // Just right of the smiley: the character after it.
    MouseMove(window->edit, CharPoint(3, 1, 4));
    EXPECT_EQ(1u, Tooltips().size());
}

TEST_F(SmileyRichEditTest, TwoRichEditsShareTheTooltipAndSurviveEachOther)
{
    // A second frame further down, with its own rich edit; the two smileys go in the first window,
    // at positions 0 and 1.
    RichEditWindow* second = new RichEditWindow(40, 260);
    ASSERT_EQ(S_OK, Insert(window->edit, FixturePath(L"anim4.gif")));
    ASSERT_EQ(S_OK, Insert(window->edit, FixturePath(L"anim4.gif")));
    ASSERT_EQ(S_OK, Insert(second->edit, FixturePath(L"still.png")));
    EXPECT_EQ(2, ObjectCount(window->edit));
    EXPECT_EQ(1, ObjectCount(second->edit));

    // Hovering the first smiley creates the tooltip.
    MouseMove(window->edit, CharPoint(0));
    ASSERT_EQ(1u, Tooltips().size());
    POINTL at = {};
    SendMessageW(second->edit, EM_POSFROMCHAR, (WPARAM)&at, 0);
    MouseMove(second->edit, POINT{at.x + 4, at.y + 4});
    std::vector<HWND> tips = Tooltips();
    // The count stays at one: the same tooltip window is reused for the second edit.
    ASSERT_EQ(1u, tips.size()) << "one tooltip, moved to the other smiley";
    HWND tool = NULL;
    ToolText(tips[0], &tool);
    EXPECT_EQ(second->edit, tool);

    delete second;  // restores its window procedure; the other keeps working
    // The second smiley of the first window still raises the hint after the other window is gone.
    MouseMove(window->edit, CharPoint(1));
    EXPECT_EQ(1u, Tooltips().size());
    EXPECT_EQ(2, ObjectCount(window->edit));
}
