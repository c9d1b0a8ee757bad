// The "\pict" group of a picture: its exact text, what a real rich edit
// shows of it on the screen (pixel for pixel), and the group of a static
// picture the rich edit holds.
#include "conversation/tests/conversation_test_support.h"

#include "conversation/rtf_picture.h"
#include "docformat/rtf_picture_marks.h"
#include "tests/support/screen_capture.h"

namespace {

class RtfPictureTest : public ConversationTest {};

// A picture of width x height whose pixels differ from their neighbours
// and from the colours around a rich edit.
struct Picture {
    int width, height;
    std::vector<BYTE> pixels; // 32-bit, rows bottom-up

    Picture(int w, int h) : width(w), height(h), pixels((size_t)w * h * 4)
    {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                Set(x, y, Colour(x, y));
    }
    // The colour of (x, y), counted from the top.
    static COLORREF Colour(int x, int y)
    {
        static const COLORREF kColours[8] = {RGB(250, 10, 20),  RGB(10, 240, 30),  RGB(20, 30, 230),
                                             RGB(200, 200, 10), RGB(10, 190, 190), RGB(180, 20, 170),
                                             RGB(90, 60, 30),   RGB(30, 90, 160)};
        return kColours[(x + 3 * y) % 8];
    }
    void Set(int x, int y, COLORREF c)
    {
        BYTE* p = &pixels[((size_t)(height - 1 - y) * width + x) * 4];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        p[3] = 0;
    }
};

std::string Take(char* text)
{
    std::string s = text != NULL ? text : "";
    free(text);
    return s;
}

TEST_F(RtfPictureTest, GroupOfOnePixel)
{
    const BYTE pixel[4] = {0x11, 0x22, 0x33, 0x00};
    std::string group = Take(RtfPictureGroup(pixel, 1, 1));
    EXPECT_EQ("{\\pict\\dibitmap0\\picw1\\pich1\\picwgoal15\\pichgoal15 "
              // BITMAPINFOHEADER: 40, 1 x 1, 1 plane, 32 bits, BI_RGB, 4 bytes of pixels
              "28000000010000000100000001002000000000000400000000000000000000000000000000000000"
              "11223300}", // the pixels right after it
              group);
}

// The header of a bottom-up bitmap of width x height and bits, as hex.
std::string HeaderHex(int width, int height, int bits, DWORD colours = 0)
{
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof(h);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)bits;
    h.biCompression = BI_RGB;
    h.biClrUsed = colours;
    std::string hex;
    char pair[3];
    for (size_t i = 0; i < sizeof(h); i++) {
        snprintf(pair, sizeof(pair), "%02x", ((const BYTE*)&h)[i]);
        hex += pair;
    }
    return hex;
}

std::string Converted(const std::string& rtf, RtfPictureForm form)
{
    int length = -1;
    char* out = RtfPicturesInForm(rtf.data(), (int)rtf.size(), form, &length);
    if (out == NULL)
        return "(unchanged)";
    std::string text(out, (size_t)length);
    EXPECT_EQ(strlen(out), (size_t)length);
    free(out);
    return text;
}

TEST_F(RtfPictureTest, TheTwoFormsOfABitmapGroup)
{
    const std::string head = "{\\pict\\dibitmap0\\picw1\\pich1\\picwgoal15\\pichgoal15 ";
    const std::string one = HeaderHex(1, 1, 32);
    const std::string gap = "00000000";
    const std::string px = "11223300";
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 12.
    const std::string three = HeaderHex(3, 2, 24);
    const std::string rows = "aaaaaabbbbbbcccccc000000ddddddeeeeeeffffff000000";
    const std::string head3 = "{\\pict\\dibitmap0\\picw3\\pich2 ";
    const std::string unchanged = "(unchanged)";
    const struct {
        const char* what;
        std::string rtf;
        RtfPictureForm form;
        std::string want;
    } cases[] = {
        {"standard to gapped", "a " + head + one + px + "} b", RTF_PICTURE_GAPPED, "a " + head + one + gap + px + "} b"},
        {"gapped to standard", "a " + head + one + gap + px + "} b", RTF_PICTURE_STANDARD, "a " + head + one + px + "} b"},
        {"standard stays standard", head + one + px + "}", RTF_PICTURE_STANDARD, unchanged},
        {"gapped stays gapped", head + one + gap + px + "}", RTF_PICTURE_GAPPED, unchanged},
        {"24 bits, padded rows", head3 + three + rows + "}", RTF_PICTURE_GAPPED, head3 + three + gap + rows + "}"},
        {"24 bits back", head3 + three + gap + rows + "}", RTF_PICTURE_STANDARD, head3 + three + rows + "}"},
        {"hex in lines", head + one.substr(0, 30) + "\r\n" + one.substr(30) + "\n" + px + "}", RTF_PICTURE_GAPPED,
         head + one + gap + px + "}"},
        {"two groups", head + one + px + "}x" + head + one + gap + px + "}", RTF_PICTURE_GAPPED,
         head + one + gap + px + "}x" + head + one + gap + px + "}"},
        {"neither length", head + one + px + "00}", RTF_PICTURE_GAPPED, unchanged},
        {"neither length back", head + one + px + "00}", RTF_PICTURE_STANDARD, unchanged},
        {"a colour table", head + HeaderHex(1, 1, 8, 1) + "00000000" + "00000000}", RTF_PICTURE_GAPPED, unchanged},
        {"a PNG", "{\\pict\\pngblip\\picw1\\pich1 89504e47}", RTF_PICTURE_GAPPED, unchanged},
        {"a metafile", "{\\pict\\wmetafile8\\picw1 " + one + px + "}", RTF_PICTURE_GAPPED, unchanged},
        {"not closed", head + one + px, RTF_PICTURE_GAPPED, unchanged},
        {"a group inside", "{\\pict\\dibitmap0{\\*\\blipuid 00} " + one + px + "}", RTF_PICTURE_GAPPED, unchanged},
        {"no picture", "{\\rtf1 \\picture {\\pictures} text}", RTF_PICTURE_GAPPED, unchanged},
        {"text only", "plain", RTF_PICTURE_STANDARD, unchanged},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, Converted(c.rtf, c.form)) << c.what;
    int length = -1;
    EXPECT_EQ(nullptr, RtfPicturesInForm(NULL, 4, RTF_PICTURE_GAPPED, &length));
    EXPECT_EQ(0, length);
}

// The rich edits here are Wine's, which read the gapped form.
TEST_F(RtfPictureTest, WineReadsTheGappedForm)
{
    EXPECT_EQ(RTF_PICTURE_GAPPED, RtfPictureLocalForm());
}

TEST_F(RtfPictureTest, NoGroupWithoutAPicture)
{
    const BYTE pixel[4] = {0};
    EXPECT_EQ(nullptr, RtfPictureGroup(NULL, 1, 1));
    EXPECT_EQ(nullptr, RtfPictureGroup(pixel, 0, 1));
    EXPECT_EQ(nullptr, RtfPictureGroup(pixel, 1, -1));
    EXPECT_EQ(nullptr, RtfPictureGroup(pixel, 70000, 70000)) << "beyond an int-sized text";
    EXPECT_EQ(nullptr, RtfPictureOfBitmap(NULL));
    EXPECT_EQ(nullptr, RtfPictureOfObject(NULL));
    EXPECT_FALSE(RtfPictureAvailable(NULL));
}

// The screen's pixels where a window stands (CaptureWindowArea); Colour
// gives a COLORREF.
typedef CapturedPixels Screen;

// Where the screen shows picture (its top-left pixel and the one right of
// it), in the grabbed window's coordinates; (-1, -1) when it is not there.
POINT Find(const Screen& s, const Picture& picture)
{
    for (int y = 0; y + picture.height <= s.height; y++)
        for (int x = 0; x + picture.width <= s.width; x++)
            if (s.Colour(x, y) == Picture::Colour(0, 0) && s.Colour(x + 1, y) == Picture::Colour(1, 0))
                return POINT{x, y};
    return POINT{-1, -1};
}

// Pixels of the block at `at` that differ from the picture.
int DifferentPixels(const Screen& s, POINT at, const Picture& picture)
{
    int different = 0;
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            if (s.Colour(at.x + x, at.y + y) != Picture::Colour(x, y))
                different++;
    return different;
}

// The group read by the rich edit: one picture object between the words,
// shown at its own size with every pixel as written (Wine's rich edit, fed
// the standard form as it stands, shows the pixels shifted by one pixel and
// one byte).
void ExpectShownPixelForPixel(const Picture& picture, const std::string& group)
{
    RichEditFrame frame;
    std::string rtf = "{\\rtf1\\ansi before " + group + " after\\par}";
    frame.edit.AppendRtf(rtf.data(), (int)rtf.size(), FALSE);
    EXPECT_EQ(1, frame.ObjectCount());
    EXPECT_EQ(0, (int)frame.Text().find(L"before ")) << Gbk(frame.Text().c_str());
    EXPECT_NE(std::wstring::npos, frame.Text().find(L" after")) << Gbk(frame.Text().c_str());
    EXPECT_EQ(7, frame.ObjectPosition(0));
    Screen screen;
    POINT at = {-1, -1};
    ASSERT_TRUE(PumpUntil([&] {
        screen = CaptureWindowArea(frame.edit.m_hWnd);
        at = Find(screen, picture);
        return at.x >= 0;
    })) << "the picture never showed";
    EXPECT_EQ(0, DifferentPixels(screen, at, picture));
    // Its own size: the pixels right of and below it are the page's.
    EXPECT_EQ(RGB(255, 255, 255), screen.Colour(at.x + picture.width, at.y + picture.height - 1));
    EXPECT_EQ(RGB(255, 255, 255), screen.Colour(at.x, at.y + picture.height));
}

TEST_F(RtfPictureTest, RichEditShowsTheGroupPixelForPixel)
{
    Picture picture(12, 7);
    std::string group = Take(RtfPictureGroup(picture.pixels.data(), picture.width, picture.height));
    ASSERT_FALSE(group.empty());
    ExpectShownPixelForPixel(picture, group);
}

// A message of an older log or client carries the gapped form: it shows alike.
TEST_F(RtfPictureTest, RichEditShowsAGappedGroupPixelForPixel)
{
    Picture picture(12, 7);
    std::string standard = Take(RtfPictureGroup(picture.pixels.data(), picture.width, picture.height));
    std::string gapped = Converted(standard, RTF_PICTURE_GAPPED);
    ASSERT_EQ(standard.size() + 2 * RTF_PICTURE_GAP, gapped.size());
    ExpectShownPixelForPixel(picture, gapped);
}

// A static picture (a capture put into the input box) gives the group of its
// own pixels; a smiley gives none.
TEST_F(RtfPictureTest, GroupOfAStaticPictureIsItsBitmap)
{
    Picture picture(9, 5);
    // The picture as a BMP file, inserted as the chat window inserts a capture.
    std::wstring path = WriteBmp32(L"rtf_picture_test.bmp", picture.width, picture.height, picture.pixels);
    RichEditFrame frame;
    frame.edit.ReplaceSel(L"ab");
    ASSERT_EQ(S_OK, frame.edit.InsertPictureAt(1, path.c_str()));
    // A smiley beside it gives no picture.
    frame.edit.SetSel(-1, -1);
    frame.Type(L" ;wx");
    ASSERT_EQ(2, frame.ObjectCount());
    IRichEditOle* ole = frame.edit.GetIRichEditOle();
    ASSERT_NE(nullptr, ole);
    std::vector<std::string> groups;
    std::vector<BOOL> available;
    for (int i = 0; i < 2; i++) {
        REOBJECT reo = {sizeof(reo)};
        ASSERT_EQ(S_OK, ole->GetObject(i, &reo, REO_GETOBJ_POLEOBJ));
        available.push_back(RtfPictureAvailable(reo.poleobj));
        groups.push_back(Take(RtfPictureOfObject(reo.poleobj)));
        reo.poleobj->Release();
    }
    ole->Release();
    EXPECT_TRUE(available[0]);
    EXPECT_EQ(Take(RtfPictureGroup(picture.pixels.data(), picture.width, picture.height)), groups[0]);
    EXPECT_FALSE(available[1]) << "a smiley";
    EXPECT_EQ("", groups[1]);
}

} // namespace

namespace {

// RTF with a picture goes through a rich edit and is read back, as the
// sender's scratch edit and the main window's indenting do: the picture
// waits aside as a mark and comes back, the text around it whole (a long
// run before it included: the rich edit does not break the mark).
TEST_F(RtfPictureTest, APictureGoesThroughARichEditAsAMark)
{
    Picture picture(6, 4);
    std::string group = Take(RtfPictureGroup(picture.pixels.data(), picture.width, picture.height));
    std::string before(5000, 'a');
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936 " + before + " " + group + " \\'cd\\'ea\\par}";
    RtfPictureMarks marks;
    RtfPictureMarksInit(&marks, GetTickCount());
    std::string marked = Take(RtfTakePictures(rtf.c_str(), &marks));
    RichEditFrame frame;
    frame.edit.SetEventMask(0);
    frame.edit.AppendRtf(marked.data(), (int)marked.size() - 5, FALSE);
    char* out = NULL;
    int length = 0;
    frame.edit.GetRtf(&out, &length);
    std::string written(out != NULL ? out : "", (size_t)length);
    free(out);
    std::string back = Take(RtfPutPictures(written.c_str(), &marks));
    RtfPictureMarksClear(&marks);
    EXPECT_NE(std::string::npos, back.find(group)) << back.substr(0, 200);
    EXPECT_NE(std::string::npos, back.find("\\'cd\\'ea")) << "the text after it: " << back.substr(back.size() > 400 ? back.size() - 400 : 0);
    EXPECT_EQ(std::string::npos, back.find(RTF_PICTURE_MARK_PREFIX));
    // Read again, it is the picture between the texts.
    RichEditFrame again;
    again.edit.AppendRtf(back.data(), (int)back.size(), FALSE);
    EXPECT_EQ(1, again.ObjectCount());
    EXPECT_EQ(5001, again.ObjectPosition(0));
}

} // namespace
