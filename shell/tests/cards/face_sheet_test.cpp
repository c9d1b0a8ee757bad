/*
 * The profile card as a real window: title and picture by whose card it is,
 * the fields filled from the contact store at once and again when the vCard
 * answer came (posted from another thread, as the receive thread does), the
 * fields that grow with long
 * texts, the white edit background, the close element, and an answer that
 * comes after the card was closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "classlib/tests/test_windows.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"
#include "shell/face_sheet.h"
#include "shell/tests/trees/trees_test_support.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

// The answer of the receive thread, from a thread of its own.
void AnswerFromAnotherThread(HWND page)
{
    std::thread receive([page] { CSFaceSheet::OnVCardLoaded((void*)page, NULL); });
    receive.join();
}

int FieldHeight(CFaceSheet* card, int id)
{
    RECT r;
    ::GetWindowRect(::GetDlgItem(card->m_page->m_hWnd, id), &r);
    return r.bottom - r.top;
}

class FaceSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TreesTestReset();
        // 张三 in 研发部/软件组
        contact_ = AddTestContact("zhang@example.com", Gbk(L"\x5F20\x4E09").c_str(),
                                  Gbk(L"/\x7814\x53D1\x90E8/\x8F6F\x4EF6\x7EC4").c_str());
        contact_->telephone = StrDup("010-12345678");
        contact_->mobile = StrDup("13800000000");
        AddTestContact(TEST_OWN_JID, Gbk(L"\x6211\x81EA\x5DF1").c_str(), "/Own");
    }
    void TearDown() override
    {
        if (card_ != NULL && ::IsWindow(cardWindow_))
            ::SendMessageW(cardWindow_, SKIN_ID_CLOSE, 0, 0);
    }
    CFaceSheet* Open(const char* jid)
    {
        card_ = new CFaceSheet(jid);
        EXPECT_TRUE(card_->CreateAndShow());
        cardWindow_ = card_->m_hWnd;
        EXPECT_TRUE(StandsInTheMiddle(cardWindow_));
        return card_;
    }

    RosterContact* contact_ = NULL;
    CFaceSheet* card_ = NULL;
    HWND cardWindow_ = NULL;
};

TEST_F(FaceSheetTest, TitleAndPictureFollowWhoseCardItIs)
{
    struct Case {
        const char* jid;
        const wchar_t* title;
        int pictureKind;
    } cases[] = {
        {"zhang@example.com", L"\x5F20\x4E09\x7684\x8D44\x6599", 1}, // "张三的资料"
        {"ME@Example.COM", L"\x6211\x7684\x8D44\x6599", 0},          // own jid in other case: "我的资料"
        {"nobody@example.com", L"", 0},                              // unknown: no title, own picture
    };
    for (const Case& c : cases) {
        CFaceSheet* card = Open(c.jid);
        EXPECT_EQ(c.title, WindowText(card->m_hWnd)) << c.jid;
        EXPECT_EQ(c.pictureKind, card->m_pictureKind) << c.jid;
        RECT r;
        card->GetWindowRect(&r);
        EXPECT_EQ(FACESHEET_WIDTH, r.right - r.left);
        EXPECT_EQ(FACESHEET_HEIGHT, r.bottom - r.top);
        ::SendMessageW(cardWindow_, SKIN_ID_CLOSE, 0, 0);
        EXPECT_FALSE(::IsWindow(cardWindow_)) << c.jid;
        card_ = NULL;
    }
}

TEST_F(FaceSheetTest, FieldsShowTheStoreAtOnceAndAgainWhenTheAnswerCame)
{
    // 李四 has no vCard yet: name, department and account are known at once.
    RosterContact* li = AddTestContact("lisi@example.com", Gbk(L"\x674E\x56DB").c_str(), "/Sales");
    CFaceSheet* card = Open("lisi@example.com");
    HWND page = card->m_page->m_hWnd;
    ASSERT_TRUE(::IsWindow(page));
    EXPECT_EQ(L"\x674E\x56DB", WindowText(::GetDlgItem(page, IDC_FACESHEET_NAME)));
    EXPECT_EQ(L"/Sales", WindowText(::GetDlgItem(page, IDC_FACESHEET_DEPARTMENT)));
    EXPECT_EQ(L"lisi@example.com", WindowText(::GetDlgItem(page, IDC_FACESHEET_MAIL)));
    EXPECT_EQ(L"", WindowText(::GetDlgItem(page, IDC_FACESHEET_TELEPHONE)));
    // The answer stored the telephones (an error answer stores nothing and
    // reports alike): the fields are filled again.
    li->telephone = StrDup("010-87654321");
    li->mobile = StrDup("13900000000");
    AnswerFromAnotherThread(page);
    ASSERT_TRUE(WaitFor([&] { return !WindowText(::GetDlgItem(page, IDC_FACESHEET_TELEPHONE)).empty(); }));
    EXPECT_EQ(L"010-87654321", WindowText(::GetDlgItem(page, IDC_FACESHEET_TELEPHONE)));
    EXPECT_EQ(L"13900000000", WindowText(::GetDlgItem(page, IDC_FACESHEET_MOBILE)));
    EXPECT_EQ(L"\x674E\x56DB", WindowText(::GetDlgItem(page, IDC_FACESHEET_NAME)));
}

TEST_F(FaceSheetTest, AllFiveFieldsShowTheContact)
{
    CFaceSheet* card = Open("zhang@example.com");
    HWND page = card->m_page->m_hWnd;
    EXPECT_EQ(L"\x5F20\x4E09", WindowText(::GetDlgItem(page, IDC_FACESHEET_NAME)));
    EXPECT_EQ(L"010-12345678", WindowText(::GetDlgItem(page, IDC_FACESHEET_TELEPHONE)));
    EXPECT_EQ(L"13800000000", WindowText(::GetDlgItem(page, IDC_FACESHEET_MOBILE)));
    EXPECT_EQ(L"/\x7814\x53D1\x90E8/\x8F6F\x4EF6\x7EC4", WindowText(::GetDlgItem(page, IDC_FACESHEET_DEPARTMENT)));
    EXPECT_EQ(L"zhang@example.com", WindowText(::GetDlgItem(page, IDC_FACESHEET_MAIL)));
}

TEST_F(FaceSheetTest, ContactWithoutTelephonesShowsEmptyFields)
{
    AddTestContact("li@example.com", Gbk(L"\x674E\x56DB").c_str(), "/Sales");
    CFaceSheet* card = Open("li@example.com");
    HWND page = card->m_page->m_hWnd;
    card->m_page->FillFields();
    EXPECT_EQ(L"\x674E\x56DB", WindowText(::GetDlgItem(page, IDC_FACESHEET_NAME)));
    EXPECT_EQ(L"", WindowText(::GetDlgItem(page, IDC_FACESHEET_TELEPHONE)));
    EXPECT_EQ(L"", WindowText(::GetDlgItem(page, IDC_FACESHEET_MOBILE)));
}

TEST_F(FaceSheetTest, LongDepartmentAndMailFieldsGrowTwelvePixelsPerTwentyNineBytes)
{
    // 58 bytes of department path: two full runs, 24 pixels taller; a mail
    // address of 28 bytes stays at its first height.
    std::string department = "/" + std::string(57, 'd');
    std::string mail = std::string(16, 'm') + "@example.com"; // 28 bytes
    AddTestContact(mail.c_str(), "Long", department.c_str());
    CFaceSheet* card = Open(mail.c_str());
    // Filled as the card opened; each later fill measures from the first
    // edges again, so the fields do not keep growing.
    for (int fill = 0; fill < 2; fill++) {
        EXPECT_EQ(12 + 24, FieldHeight(card, IDC_FACESHEET_DEPARTMENT)) << fill;
        EXPECT_EQ(12, FieldHeight(card, IDC_FACESHEET_MAIL)) << fill;
        card->m_page->FillFields();
    }
}

TEST_F(FaceSheetTest, EditsGetAWhiteBackground)
{
    CFaceSheet* card = Open("zhang@example.com");
    HWND page = card->m_page->m_hWnd;
    HWND edit = ::GetDlgItem(page, IDC_FACESHEET_MAIL);
    HDC dc = ::GetDC(edit);
    HBRUSH brush = (HBRUSH)::SendMessageW(page, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)edit);
    EXPECT_EQ(RGB(255, 255, 255), ::GetBkColor(dc));
    EXPECT_EQ((HBRUSH)::GetStockObject(WHITE_BRUSH), brush);
    ::ReleaseDC(edit, dc);
}

TEST_F(FaceSheetTest, ContactPictureFromItsAvatarFileElseTheDefault)
{
    // avatar.xml and its picture in the contact's folder below the user's.
    char* folder = GetRosterDir("zhang@example.com");
    ASSERT_NE(nullptr, folder);
    std::string dir = folder;
    free(folder);
    std::wstring picture = WriteSolidBmp(L"zhang_avatar.bmp", 40, 40, RGB(200, 30, 30));
    ASSERT_TRUE(WriteBytes(dir + "\\avatar.xml", "<avatar><type>image/bmp</type><photo>avatar.bmp</photo></avatar>"));
    ASSERT_TRUE(::CopyFileW(picture.c_str(), CString::FromGbk((dir + "\\avatar.bmp").c_str()), FALSE));
    CFaceSheet* card = Open("zhang@example.com");
    EXPECT_EQ(CString::FromGbk((dir + "\\avatar.bmp").c_str()), card->m_picturePath);
    ::SendMessageW(cardWindow_, SKIN_ID_CLOSE, 0, 0);
    // A contact without avatar.xml: the skin's default picture.
    AddTestContact("wang@example.com", "Wang", "/Sales");
    card = Open("wang@example.com");
    EXPECT_TRUE(card->m_picturePath.IsEmpty());
}

// A photo that came with the card's own vCard answer shows at once, not
// only on the next card: the answer's report makes the card read the stored
// picture again.
TEST_F(FaceSheetTest, APhotoStoredByTheAnswerShowsInTheOpenCard)
{
    AddTestContact("late@example.com", "Late", "/Sales");
    CFaceSheet* card = Open("late@example.com");
    ASSERT_TRUE(card->m_picturePath.IsEmpty()) << "no photo yet: the default picture";
    ASSERT_NE(nullptr, card->m_skin.m_avatarPicture);
    // Held, so that the photo loaded after the default's release cannot take
    // its address and pass for it.
    IPicture* shownFirst = card->m_skin.m_avatarPicture;
    shownFirst->AddRef();
    // The receive thread stores the answer's photo, then reports.
    char* folder = GetRosterDir("late@example.com");
    ASSERT_NE(nullptr, folder);
    std::string dir = folder;
    free(folder);
    std::wstring picture = WriteSolidBmp(L"late_avatar.bmp", 40, 40, RGB(20, 160, 40));
    ASSERT_TRUE(WriteBytes(dir + "\\avatar.xml", "<avatar><type>image/bmp</type><photo>avatar.bmp</photo></avatar>"));
    ASSERT_TRUE(::CopyFileW(picture.c_str(), CString::FromGbk((dir + "\\avatar.bmp").c_str()), FALSE));
    AnswerFromAnotherThread(card->m_page->m_hWnd);
    CString stored = CString::FromGbk((dir + "\\avatar.bmp").c_str());
    ASSERT_TRUE(WaitFor([&] { return card->m_picturePath == stored; }));
    EXPECT_NE(shownFirst, card->m_skin.m_avatarPicture) << "the stored photo replaced the default picture";
    shownFirst->Release();
    ASSERT_NE(nullptr, card->m_skin.m_avatarPicture);
    OLE_XSIZE_HIMETRIC width = 0;
    card->m_skin.m_avatarPicture->get_Width(&width);
    EXPECT_EQ(40, MulDiv(width, 96, 2540)) << "the 40-pixel photo";
}

TEST_F(FaceSheetTest, AnAnswerAfterTheCardClosedReachesNothing)
{
    CFaceSheet* card = Open("zhang@example.com");
    HWND page = card->m_page->m_hWnd;
    ::SendMessageW(cardWindow_, SKIN_ID_CLOSE, 0, 0);
    card_ = NULL;
    EXPECT_FALSE(::IsWindow(page));
    AnswerFromAnotherThread(page);
    MSG message;
    EXPECT_FALSE(::PeekMessageW(&message, NULL, WM_FACESHEET_VCARD_LOADED, WM_FACESHEET_VCARD_LOADED, PM_REMOVE));
}

TEST_F(FaceSheetTest, TheCancelElementClosesTheCard)
{
    CFaceSheet* card = Open("zhang@example.com");
    CControlBase* cancel = card->m_skin.FindButton(SKIN_ID_CLOSE);
    ASSERT_NE(nullptr, cancel);
    RECT client;
    card->GetClientRect(&client);
    // 取 消 at x -90, y -28 from the right and bottom edges.
    int x = client.right - 90 + 30, y = client.bottom - 28 + 10;
    // The messages a click there brings: each after its hit test, to the
    // client area or to the frame as the hit test says (the cursor itself
    // is not moved: other tests run beside this one).
    POINT screen = {x, y};
    ::ClientToScreen(cardWindow_, &screen);
    const struct {
        UINT client, frame;
        WPARAM keys;
    } steps[] = {{WM_MOUSEMOVE, WM_NCMOUSEMOVE, 0}, {WM_LBUTTONDOWN, 0, MK_LBUTTON}, {WM_LBUTTONUP, WM_NCLBUTTONUP, 0}};
    for (const auto& step : steps) {
        if (!::IsWindow(cardWindow_))
            break;
        LRESULT hit = ::SendMessageW(cardWindow_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        if (hit == HTCLIENT || ::GetCapture() == cardWindow_)
            ::SendMessageW(cardWindow_, step.client, step.keys, MAKELPARAM(x, y));
        else if (step.frame != 0)
            ::SendMessageW(cardWindow_, step.frame, hit, MAKELPARAM(screen.x, screen.y));
    }
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(cardWindow_); }));
    card_ = NULL;
}

} // namespace
