// The smiley object and its host, in process: the insertion guard against
// nested calls, the selection marks the position update finds and how they are
// drawn, the frame period growing with the number of objects, and the
// animation pausing for smileys that are not drawn or whose window is
// minimised.
#include "smiley/tests/smiley_test_support.h"

#include "smiley/blinkface_ctrl.h"
#include "smiley/blinkface_state.h"
#include "tests/support/wait.h"

#include <vector>

namespace {

// Each test gets a fresh rich edit window and inserter; TearDown then requires
// g_blinkface.instanceCount to be 0, so every control a test makes must be released by its end.
class SmileyHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OLE is started before the window and inserter exist, because Insert and Count go through
        // the rich edit's OLE interface.
        ASSERT_EQ(S_OK, OleInitialize(NULL));
        window = new RichEditWindow();
        inserter = BlinkfaceCtrlCreate();
    }
    void TearDown() override
    {
        // Order matters: the window is deleted, the inserter released, a pump run and OLE shut
        // down, and only then must no control be alive.
        delete window;
        inserter->InternalRelease();
        PumpFor(0);
        OleUninitialize();
        EXPECT_EQ(0, g_blinkface.instanceCount);
    }
    // Embeds a fixture file at the host's current selection, with the window handle passed as a
    // LONG and the system window colour as background.
    HRESULT Insert(HWND host, const wchar_t* file = L"anim4.gif")
    {
        Bstr name(FixturePath(file));
        return inserter->InsertAniSmiley(HandleToLong(host), name.value, GetSysColor(COLOR_WINDOW), 0);
    }
    LONG Count(HWND host)
    {
        // The host must answer EM_GETOLEINTERFACE; the interface is released before the count is
        // returned.
        IRichEditOle* ole = NULL;
        SendMessageW(host, EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
        LONG n = ole->GetObjectCount();
        ole->Release();
        return n;
    }
    // The embedded control (one in the rich edit besides the inserter).
    CBlinkfaceCtrl* Embedded()
    {
        // With several controls embedded, the first in g_blinkface.controls order wins, so tests
        // call this right after their first insertion.
        for (CBlinkfaceCtrl* c : g_blinkface.controls)
            if (c != inserter)
                return c;
        return nullptr;
    }

    RichEditWindow* window = nullptr;
    CBlinkfaceCtrl* inserter = nullptr;
};

}  // namespace

TEST_F(SmileyHostTest, NestedInsertionIntoTheSameHostIsRefused)
{
    RichEditWindow other(40, 260);
    // Writes by hand the marks an outer insertion into window->edit would hold, so a nested
    // InsertAniSmiley can be seen without a real reentrant call.
    g_blinkface.inserting = true;
    g_blinkface.insertingHost = window->edit;
    // Refused quietly: the call gives S_OK, yet the count below stays 0; the second window shows
    // that the guard covers only the marked host.
    EXPECT_EQ(S_OK, Insert(window->edit));
    EXPECT_EQ(0, Count(window->edit));
    EXPECT_EQ(S_OK, Insert(other.edit));
    EXPECT_EQ(1, Count(other.edit)) << "another host proceeds";
    EXPECT_TRUE(g_blinkface.inserting) << "the outer insertion's mark stays";
    EXPECT_EQ(window->edit, g_blinkface.insertingHost);
    // The marks live in process-wide state, so they are cleared here; left set, the next Insert
    // into this host would be refused.
    g_blinkface.inserting = false;
    g_blinkface.insertingHost = NULL;
    EXPECT_EQ(S_OK, Insert(window->edit));
    EXPECT_EQ(1, Count(window->edit));
}

TEST_F(SmileyHostTest, SelectionMarksFollowTheSelection)
{
    window->SetText(L"ab");
    window->Select(2, 2);
    ASSERT_EQ(S_OK, Insert(window->edit));
    CBlinkfaceCtrl* smiley = Embedded();
    ASSERT_NE(nullptr, smiley);
    EXPECT_EQ(window->edit, smiley->GetHostWindow());

    // Against the object at character 2, after "ab": a selection of exactly it gives REO_SELECTED;
    // 1 to 3 also takes "b" and adds REO_INVERTEDSELECT; 0 to 1 misses it and a caret at 3 lies
    // after it, so both give 0.
    struct Case {
        LONG from, to;
        DWORD flags;
    } cases[] = {
        {2, 3, REO_SELECTED},
        {1, 3, REO_SELECTED | REO_INVERTEDSELECT},
        {0, 1, 0},
        {3, 3, 0},
    };
    for (const Case& c : cases) {
        // Labels a case by its from and to as two digits, e.g. 13 for the selection 1 to 3.
        SCOPED_TRACE(c.from * 10 + c.to);
        window->Select(c.from, c.to);
        smiley->UpdatePosition(window->edit);
        EXPECT_TRUE(smiley->IsPositioned());
        EXPECT_EQ(c.flags, smiley->GetSelectionFlags());
    }
    // The 24-pixel anim4.gif frame plus 2 pixels of width, the size the cache tests expect of its
    // extent.
    RECT r = smiley->GetDrawRect();
    EXPECT_EQ(26, r.right - r.left);
    EXPECT_EQ(24, r.bottom - r.top);
}

TEST_F(SmileyHostTest, SmileyOutOfViewIsNotPositionedAndPauses)
{
    window->SetText(L"");
    // Thirty lines with the smiley inserted before the first; scrolling 25 lines puts its line
    // above the view.
    for (int i = 0; i < 30; i++)
        SendMessageW(window->edit, EM_REPLACESEL, FALSE, (LPARAM)L"line\r\n");
    window->Select(0, 0);
    ASSERT_EQ(S_OK, Insert(window->edit));
    CBlinkfaceCtrl* smiley = Embedded();
    ASSERT_NE(nullptr, smiley);
    // Scroll the smiley's line out of view.
    SendMessageW(window->edit, EM_LINESCROLL, 0, 25);
    PumpFor(50);
    smiley->UpdatePosition(window->edit);
    EXPECT_FALSE(smiley->IsPositioned());
    // Out of view, the rectangle is parked at (-100, -100), 2 wide and 0 high, left of and above
    // any client area.
    RECT away = smiley->GetDrawRect();
    EXPECT_EQ(-100, away.left);
    EXPECT_EQ(-100, away.top);
    EXPECT_EQ(-98, away.right);
    EXPECT_EQ(-100, away.bottom);

    // A redraw of a smiley that is not on screen asks the host to paint and,
    // when the host does not draw it, arms no new frame.
    int frame = smiley->GetCurrentFrame();
    // The comparison starts after a first wait, so a frame timer armed before the scroll may still
    // fire; the frame reached then must hold through the second wait.
    PumpFor(600);
    int after = smiley->GetCurrentFrame();
    PumpFor(600);
    EXPECT_EQ(after, smiley->GetCurrentFrame()) << "paused while scrolled away (from frame " << frame << ")";
    EXPECT_EQ(0u, smiley->GetFrameTimer());
}

TEST_F(SmileyHostTest, AnimationWaitsWhileTheHostWindowIsMinimised)
{
    window->Select(0, 0);
    ASSERT_EQ(S_OK, Insert(window->edit));
    CBlinkfaceCtrl* smiley = Embedded();
    ASSERT_NE(nullptr, smiley);
    // UpdateWindow paints the host at once, which draws the smiley; the wait then lasts until its
    // frame timer is armed.
    InvalidateRect(window->edit, NULL, TRUE);
    UpdateWindow(window->edit);
    ASSERT_TRUE(PumpUntil([&] { return smiley->GetFrameTimer() != 0; })) << "drawn, its frame armed";

    ShowWindow(window->frame, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window->frame));
    int frame = smiley->GetCurrentFrame();
    // The timer handler is called directly, so the result does not depend on when a timer would
    // fire.
    smiley->OnFrameTimer();
    EXPECT_EQ(frame, smiley->GetCurrentFrame()) << "no frame while minimised";
    // -1 is also what an update reports for an object it cannot find, as the "gone" case of the
    // lookup test below shows.
    EXPECT_EQ(-1, smiley->GetObjectIndex()) << "its object not looked up";
    EXPECT_EQ(0u, smiley->GetFrameTimer()) << "no frame armed";

    // Shown again: the host's paint draws it and arms its frame.
    ShowWindow(window->frame, SW_RESTORE);
    InvalidateRect(window->edit, NULL, TRUE);
    UpdateWindow(window->edit);
    EXPECT_TRUE(PumpUntil([&] { return smiley->GetFrameTimer() != 0; })) << "animated again";
}

TEST_F(SmileyHostTest, FramePeriodGrowsEverySixtyObjects)
{
    // One short of the 60-object step; still.bmp has one frame, so nothing here arms a frame
    // timer.
    for (int i = 0; i < 59; i++)
        ASSERT_EQ(S_OK, Insert(window->edit, L"still.bmp"));
    ASSERT_EQ(59, Count(window->edit));
    PumpFor(100);
    EXPECT_TRUE(g_blinkface.frameTimers.empty()) << "still pictures are drawn without arming a frame";

    // A probe showing frame 0 of anim4.gif (100 ms) in the same rich edit.
    CBlinkfaceCtrl* probe = BlinkfaceCtrlCreate();
    Bstr name(FixturePath(L"anim4.gif"));
    ASSERT_EQ(S_OK, probe->LoadFromFileSized(name.value, 0));
    probe->SetHostWindow(HandleToLong(window->edit), 0);
    // Frame 0 of anim4.gif lasts 100 ms: 59 objects keep that, and the 60th doubles it to 200;
    // only this step is checked.
    EXPECT_EQ(100u, probe->FrameInterval()) << "59 objects";
    ASSERT_EQ(S_OK, Insert(window->edit, L"still.bmp"));
    EXPECT_EQ(200u, probe->FrameInterval()) << "60 objects";
    probe->InternalRelease();
}

TEST_F(SmileyHostTest, SelectedSmileyGetsAFrameAndLongerSelectionsInvertIt)
{
    // Pixels read as 0xRRGGBB, as the blue fill RGB(0, 0, 255) reading back as 0x0000FF shows;
    // frame 0 of anim4.gif is red, and CYAN is its inverse.
    const DWORD RED = 0xFF0000, CYAN = 0x00FFFF, BLACK = 0;
    struct Case {
        OLE_COLOR back;
        DWORD flags;
        DWORD middle, edge;
    } cases[] = {
        {0x00FFFFFF, 0, RED, RED},
        {0x00FFFFFF, REO_SELECTED, RED, BLACK},
        {0x00FFFFFF, REO_SELECTED | REO_INVERTEDSELECT, CYAN, BLACK},
        {0xFF000000, REO_SELECTED | REO_INVERTEDSELECT, RED, BLACK},  // transparent: not inverted
    };
    CBlinkfaceCtrl* smiley = BlinkfaceCtrlCreate();
    Bstr name(FixturePath(L"anim4.gif"));
    ASSERT_EQ(S_OK, smiley->LoadFromFileSized(name.value, 0));
    smiley->SetHostWindow(HandleToLong(window->edit), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        smiley->PutBackColor(c.back);
        // 26 x 24 at (10, 10) of the host window, inside its client area.
        smiley->SetPosition(10, 34, 0x10001, c.flags);
        Canvas canvas(60, 60, RGB(0, 0, 255));
        // 26 x 24 from (10, 10): column 10 stays margin and the picture starts at 11, so (11, 22)
        // and (23, 33) on the last row are edge pixels, black under a selection.
        RECTL bounds = {10, 10, 36, 34};
        ComDrawInfo di = {DVASPECT_CONTENT, -1, NULL, NULL, canvas.dc, &bounds, NULL, FALSE};
        EXPECT_EQ(S_OK, smiley->DoDraw(di, true));
        // Flushes batched GDI calls so the pixel reads see the finished draw.
        GdiFlush();
        EXPECT_EQ(c.middle, canvas.Pixel(23, 22));
        EXPECT_EQ(c.edge, canvas.Pixel(11, 22));
        EXPECT_EQ(c.edge, canvas.Pixel(23, 33));
        EXPECT_EQ(0x0000FFu, canvas.Pixel(10, 22)) << "the margin stays untouched";
    }
    smiley->InternalRelease();
}

TEST_F(SmileyHostTest, PositionFollowsItsObjectWhenOthersGoInBeforeIt)
{
    // The only object, placed after "ab", so its index starts at 0.
    window->SetText(L"ab");
    window->Select(2, 2);
    ASSERT_EQ(S_OK, Insert(window->edit));
    CBlinkfaceCtrl* smiley = Embedded();
    ASSERT_NE(nullptr, smiley);
    smiley->UpdatePosition(window->edit);
    EXPECT_EQ(0, smiley->GetObjectIndex());
    // Two smileys and text before it: its object is now the third, one
    // line lower.
    window->Select(0, 0);
    SendMessageW(window->edit, EM_REPLACESEL, FALSE, (LPARAM)L"x\r\n");
    window->Select(0, 0);
    ASSERT_EQ(S_OK, Insert(window->edit));
    ASSERT_EQ(S_OK, Insert(window->edit));
    ASSERT_EQ(3, Count(window->edit));
    window->Select(0, 0);
    smiley->UpdatePosition(window->edit);
    EXPECT_EQ(2, smiley->GetObjectIndex());
    ASSERT_TRUE(smiley->IsPositioned());
    // Its rectangle stands at its character, in window coordinates.
    IRichEditOle* ole = window->Ole();
    REOBJECT reo;
    // Index 2 is its object, as the update reported; the object pointer is released at once, since
    // only reo.cp is needed.
    ASSERT_TRUE(GetEmbedded(ole, 2, &reo));
    if (reo.poleobj)
        reo.poleobj->Release();
    ole->Release();
    POINTL at = {};
    // The client position of its character is turned into screen and then window-relative x, the
    // coordinates GetDrawRect uses; only the left side is compared.
    SendMessageW(window->edit, EM_POSFROMCHAR, (WPARAM)&at, reo.cp);
    POINT screen = {at.x, at.y};
    ClientToScreen(window->edit, &screen);
    RECT frame;
    GetWindowRect(window->edit, &frame);
    EXPECT_EQ(screen.x - frame.left, smiley->GetDrawRect().left);
    // Deleting what stood before it moves it back to the first object.
    window->Select(0, reo.cp);
    SendMessageW(window->edit, EM_REPLACESEL, FALSE, (LPARAM)L"");
    ASSERT_EQ(1, Count(window->edit));
    smiley->UpdatePosition(window->edit);
    EXPECT_EQ(0, smiley->GetObjectIndex());
    EXPECT_TRUE(smiley->IsPositioned());
}

namespace {

// A host that answers EM_GETOLEINTERFACE with a list of objects of its own
// and counts the GetObject calls, to see what one position update reads.
class CountingOle : public IRichEditOle {
public:
    // An object's index is its place here; GetObjectCount reports the size.
    std::vector<DWORD> users;  // dwUser of each object, in order
    // GetObject calls since it was last zeroed, the rejected out-of-range ones included.
    int reads = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IRichEditOle)) {
            *ppv = this;
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    // Fixed counts: the fake lives on the test's stack and is never freed through them.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetClientSite(LPOLECLIENTSITE*) override { return E_NOTIMPL; }
    STDMETHODIMP_(LONG) GetObjectCount() override { return (LONG)users.size(); }
    STDMETHODIMP_(LONG) GetLinkCount() override { return 0; }
    STDMETHODIMP GetObject(LONG index, REOBJECT* reo, DWORD) override
    {
        reads++;
        if (index < 0 || index >= (LONG)users.size())
            return E_INVALIDARG;
        // Every object claims the control's class and has its index as cp, so only dwUser tells
        // the smiley's own object apart.
        reo->cp = index;
        reo->clsid = CLSID_BlinkfaceCtrl;
        reo->poleobj = NULL;
        reo->dwFlags = REO_BELOWBASELINE;
        reo->dwUser = users[index];
        return S_OK;
    }
    STDMETHODIMP InsertObject(REOBJECT*) override { return E_NOTIMPL; }
    STDMETHODIMP ConvertObject(LONG, REFCLSID, LPCSTR) override { return E_NOTIMPL; }
    STDMETHODIMP ActivateAs(REFCLSID, REFCLSID) override { return E_NOTIMPL; }
    STDMETHODIMP SetHostNames(LPCSTR, LPCSTR) override { return E_NOTIMPL; }
    STDMETHODIMP SetLinkAvailable(LONG, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SetDvaspect(LONG, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP HandsOffStorage(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SaveCompleted(LONG, LPSTORAGE) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override { return E_NOTIMPL; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT*) override { return E_NOTIMPL; }
    STDMETHODIMP ImportDataObject(LPDATAOBJECT, CLIPFORMAT, HGLOBAL) override { return E_NOTIMPL; }
};

// Handed out by CountingHostProc; while it is null, the window only answers through
// DefWindowProcW.
CountingOle* g_countingOle;

LRESULT CALLBACK CountingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == EM_GETOLEINTERFACE && g_countingOle != NULL) {
        *(IRichEditOle**)lParam = g_countingOle;
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TEST(SmileyPositionLookup, ReadsOneObjectWhileItsObjectStaysInPlace)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountingHostProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"SmileyCountingHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"SmileyCountingHost", L"", WS_POPUP, 0, 0, 100, 100, NULL, NULL,
                                GetModuleHandleW(NULL), NULL);
    ASSERT_NE((HWND)NULL, host);
    CountingOle ole;
    g_countingOle = &ole;
    CBlinkfaceCtrl* smiley = BlinkfaceCtrlCreate();
    smiley->SetHostWindow(HandleToLong(host), 0);
    const DWORD own = smiley->GetObjectCookie();

    // Worked case: 2000 objects with its own at 1500; walking back from index 1999 reaches it
    // after 500 reads. Later updates read the remembered index once while it matches, whatever the
    // count; a move or removal walks again, bounded by the count.
    struct Case {
        const char* what;
        LONG count, at;       // objects in the host, the own one's index
        LONG index;           // found at
        int maxReads;         // GetObject calls of the update
    } cases[] = {
        {"first lookup walks from the last object", 2000, 1500, 1500, 500},
        {"then one read", 2000, 1500, 1500, 1},
        {"still one read with more objects behind it", 5000, 1500, 1500, 1},
        {"moved: found again by the walk", 5000, 1501, 1501, 5000},
        {"and one read again", 5000, 1501, 1501, 1},
        {"gone", 5000, -1, -1, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every other object gets dwUser 0, and reads is zeroed so each case measures one update.
        ole.users.assign((size_t)c.count, 0);
        if (c.at >= 0)
            ole.users[(size_t)c.at] = own;
        ole.reads = 0;
        smiley->UpdatePosition(host);
        EXPECT_EQ(c.index, smiley->GetObjectIndex());
        EXPECT_LE(ole.reads, c.maxReads);
        EXPECT_GE(ole.reads, 1);
    }
    smiley->InternalRelease();
    // The fake is a local, so the global stops pointing at it before the test returns.
    g_countingOle = NULL;
    DestroyWindow(host);
}
