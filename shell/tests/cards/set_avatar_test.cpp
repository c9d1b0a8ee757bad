/*
 * The avatar dialog as a real window: its layout and built-in cells, the
 * file check (20,480 bytes taken, 20,481 and a file that is no picture
 * refused with a message box), the timer that takes a picked picture into
 * the preview, and OK that copies the picture into the user's folder and
 * rewrites avatar.xml only when something changed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "classlib/tests/test_windows.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "shell/set_avatar.h"
#include "shell/tests/trees/trees_test_support.h"
#include "uikit/skin_app_state.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened reads as an empty
// string, which is why the OK test also checks that the copy is not empty.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture file (BMP) padded with zero bytes to exactly size bytes.
std::wstring PictureOfSize(const wchar_t* name, size_t size)
{
    // The bitmap is real, so its header makes it a picture. resize then pads it with zero bytes to
    // the exact size the file check is tested at. A size below the bitmap's own length would cut
    // it short.
    std::wstring path = WriteSolidBmp(name, 40, 40, RGB(20, 120, 200));
    std::string bytes = ReadAll(Gbk(path.c_str()));
    bytes.resize(size, '\0');
    WriteBytes(Gbk(path.c_str()), bytes);
    return path;
}

// The dialog's message boxes, recorded instead of shown.
std::wstring g_shownMessage;
// Has the signature of MessageBoxW so it can go into g_setAvatarMessageBox. It keeps only the last
// text and answers IDOK as if the user confirmed.
int WINAPI RecordMessageBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_shownMessage = text;
    return IDOK;
}

// Each test gets a freshly created and shown dialog. The trees state is reset first and the own
// avatar file is cleared.
class SetAvatarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TreesTestReset();
        // With no own avatar file, the dialog falls back to the skin's default picture, which the
        // layout test looks for.
        SetOwnAvatarFile(L"");
        dialog_ = new CSetAvatar();
        ASSERT_TRUE(dialog_->Create(IDD_SETAVATAR, NULL));
        dialog_->ShowWindow(SW_SHOW);
        EXPECT_TRUE(StandsInTheMiddle(dialog_->m_hWnd));
    }
    void TearDown() override
    {
        // A test may already have destroyed the window, so only a live one is destroyed here. The
        // object itself is always deleted.
        if (dialog_->m_hWnd != NULL)
            dialog_->DestroyWindow();
        delete dialog_;
    }
    // TEST_OWN_JID must expand to a string literal, because it is joined to the literals around it
    // at compile time.
    std::string ConfFolder() { return TreesTestProgramDir() + "\\users\\" TEST_OWN_JID "\\conf"; }

    CSetAvatar* dialog_ = NULL;
};

TEST_F(SetAvatarTest, LayoutPreviewAndThirtyBuiltInCells)
{
    RECT r;
    dialog_->GetWindowRect(&r);
    EXPECT_EQ(SETAVATAR_WIDTH, r.right - r.left);
    EXPECT_EQ(SETAVATAR_HEIGHT, r.bottom - r.top);
    ASSERT_NE(nullptr, dialog_->m_page);
    ::GetWindowRect(dialog_->m_page->m_hWnd, &r);
    POINT topLeft = {r.left, r.top};
    ::ScreenToClient(dialog_->m_hWnd, &topLeft);
    EXPECT_EQ(160, topLeft.x);
    EXPECT_EQ(50, topLeft.y);
    EXPECT_EQ(432, r.right - r.left);
    EXPECT_EQ(363, r.bottom - r.top);
    // No own picture yet: the preview shows the skin's default, which
    // becomes the application's avatar file and the shown one.
    EXPECT_NE(-1, GetOwnAvatarFile().Find(L"man.jpg"));
    EXPECT_EQ(GetOwnAvatarFile(), dialog_->m_shownPath);
    EXPECT_FALSE(dialog_->m_changed);
    // Six cells per row on a 70-pixel pitch, the first at (12, 10) in the page. For example, cell
    // 7 is column 1, row 1, so it sits at (82, 80). A width of 59 leaves an 11-pixel gap between
    // cells.
    for (int i = 0; i < SETAVATAR_CELL_COUNT; i++) {
        CCSTATIC& cell = dialog_->m_page->m_cells[i];
        EXPECT_TRUE(cell.IsPictureLoaded()) << i;
        CString ending;
        ending.Format(L"Avatar\\%d.jpg", i + 1);
        // Find returns the first match, so comparing it with the length difference checks that the
        // path ends with the ending. Cell i shows picture i + 1.
        EXPECT_EQ(cell.GetPicturePath().GetLength() - ending.GetLength(), cell.GetPicturePath().Find(ending)) << i;
        ::GetWindowRect(cell.m_hWnd, &r);
        POINT cellAt = {r.left, r.top};
        ::ScreenToClient(dialog_->m_page->m_hWnd, &cellAt);
        EXPECT_EQ(12 + 70 * (i % 6), cellAt.x) << i;
        EXPECT_EQ(10 + 70 * (i / 6), cellAt.y) << i;
        EXPECT_EQ(59, r.right - r.left);
    }
}

// 20,480 bytes is exactly 20 × 1024, so the two picture cases sit on either side of the limit.
TEST_F(SetAvatarTest, PickedFilesAreCheckedForSizeAndPicture)
{
    struct Case {
        const wchar_t* name;
        size_t size;
        bool picture;
        SetAvatarPick expected;
        const wchar_t* message;
    } cases[] = {
        {L"exact.bmp", 20480, true, SETAVATAR_TAKEN, L""},
        {L"over.bmp", 20481, true, SETAVATAR_TOO_BIG, L"\x6240\x9009\x56FE\x7247\x5927\x5C0F\x4E0D\x80FD\x8D85\x8FC7" L"20K!"},
        {L"text.jpg", 100, false, SETAVATAR_NOT_A_PICTURE,
         L"\x6240\x9009\x6587\x4EF6\x4E0D\x662F\x6709\x6548\x7684\x56FE\x7247!"},
    };
    for (const Case& c : cases) {
        std::wstring path;
        if (c.picture) {
            path = PictureOfSize(c.name, c.size);
        } else {
            // The file is named .jpg and first written as a bitmap, then overwritten with 100 'x'
            // bytes. Its name suggests a picture but its content is not one.
            path = WriteSolidBmp(c.name, 4, 4, 0);
            WriteBytes(Gbk(path.c_str()), std::string(c.size, 'x'));
        }
        // A refused pick must leave the selection as it was before the call.
        CString before = GetCellSelectedPicture();
        // The accepted case sets m_changed, so it is reset so that each case is judged on its own.
        dialog_->m_changed = FALSE;
        g_shownMessage.clear();
        g_setAvatarMessageBox = RecordMessageBox;
        SetAvatarPick pick = dialog_->TakePickedFile(path.c_str());
        // The hook is put back before any expectation runs, so a failure cannot leave later code
        // recording instead of showing.
        g_setAvatarMessageBox = ::MessageBoxW;
        // An empty expected message means no box was shown at all.
        EXPECT_EQ(std::wstring(c.message), g_shownMessage) << c.name;
        EXPECT_EQ(c.expected, pick) << c.name;
        if (c.expected == SETAVATAR_TAKEN) {
            EXPECT_EQ(CString(path.c_str()), GetCellSelectedPicture());
            EXPECT_TRUE(dialog_->m_changed);
        } else {
            EXPECT_EQ(before, GetCellSelectedPicture()) << c.name;
            EXPECT_FALSE(dialog_->m_changed) << c.name;
        }
    }
}

TEST_F(SetAvatarTest, TheTimerShowsAPickedPictureAndMarksTheChange)
{
    // Picking the picture already shown changes nothing at the next tick.
    SetCellSelectedPicture(dialog_->m_shownPath);
    ::SendMessageW(dialog_->m_hWnd, WM_TIMER, SETAVATAR_TIMER, 0);
    EXPECT_FALSE(dialog_->m_changed);
    // Another one is taken by the running timer.
    CString other = dialog_->m_page->m_cells[4].GetPicturePath();
    SetCellSelectedPicture(other);
    EXPECT_TRUE(WaitFor([&] { return dialog_->m_shownPath == other; }));
    EXPECT_TRUE(dialog_->m_changed);
    EXPECT_TRUE(dialog_->m_skin.m_avatarLoaded);
}

TEST_F(SetAvatarTest, AClickOnACellPicksItsPictureForThePreview)
{
    CCSTATIC& cell = dialog_->m_page->m_cells[5];
    CString path = cell.GetPicturePath();
    ASSERT_FALSE(path.IsEmpty());
    ::SendMessageW(cell.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(cell.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // The selection is made at once by the click. The preview follows only at a later tick, hence
    // the wait.
    EXPECT_EQ(path, GetCellSelectedPicture());
    EXPECT_TRUE(WaitFor([&] { return dialog_->m_shownPath == path; }));
    EXPECT_TRUE(dialog_->m_changed);
}

TEST_F(SetAvatarTest, OkCopiesThePictureAndRewritesTheDescriptionOnlyWhenChanged)
{
    // Nothing chosen: OK touches no file.
    ::SendMessageW(dialog_->m_hWnd, IDC_SETAVATAR_CONFIRM, 1, 1);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((ConfFolder() + "\\avatar.xml").c_str()));

    dialog_->DestroyWindow();
    delete dialog_;
    // A new dialog starts with m_changed false again, so the next pick is what marks the change.
    dialog_ = new CSetAvatar();
    ASSERT_TRUE(dialog_->Create(IDD_SETAVATAR, NULL));
    // A built-in picture (a JPEG of the skin) chosen, then OK.
    // The user's folders exist after a login.
    ASSERT_TRUE(WriteBytes(ConfFolder() + "\\placeholder", ""));
    CString builtIn = dialog_->m_page->m_cells[2].GetPicturePath();
    SetCellSelectedPicture(builtIn);
    ASSERT_TRUE(WaitFor([&] { return dialog_->m_changed == TRUE; }));
    ::SendMessageW(dialog_->m_hWnd, IDC_SETAVATAR_CONFIRM, 1, 1);
    EXPECT_EQ(builtIn, GetOwnAvatarFile());
    std::string copied = ReadAll(ConfFolder() + "\\avatar.jpeg");
    // The copy must be byte for byte the built-in picture. The next check rules out two failed
    // reads comparing equal as empty strings.
    EXPECT_EQ(ReadAll(Gbk((LPCWSTR)builtIn)), copied);
    EXPECT_FALSE(copied.empty());
    std::string description = ReadAll(ConfFolder() + "\\avatar.xml");
    EXPECT_NE(std::string::npos, description.find("image/jpeg")) << description;
    EXPECT_NE(std::string::npos, description.find("avatar.jpeg")) << description;
}

TEST_F(SetAvatarTest, CancelLeavesTheFilesAsTheyWere)
{
    SetCellSelectedPicture(dialog_->m_page->m_cells[7].GetPicturePath());
    ASSERT_TRUE(WaitFor([&] { return dialog_->m_changed == TRUE; }));
    ::SendMessageW(dialog_->m_hWnd, SKIN_ID_CLOSE, 0, 0);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((ConfFolder() + "\\avatar.xml").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((ConfFolder() + "\\avatar.jpeg").c_str()));
}

} // namespace
