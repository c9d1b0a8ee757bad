// The face codes that take the place of a message's objects, without any
// window: face numbers of files, the codes of picked and typed smileys and
// pictures, the one-line form of a message of picked smileys only.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "conversation/chat_rtf.h"
#include "conversation/face_codes.h"

namespace {

// The face folder the cases compare file paths against.
const wchar_t FOLDER[] = L"C:\\skin\\Face";

// The GBK bytes of a text.
std::string Narrow(const CString& text)
{
    // DupGbk's buffer is released with free; a NULL result becomes an empty string.
    char* gbk = text.DupGbk();
    std::string bytes = gbk != NULL ? gbk : "";
    free(gbk);
    return bytes;
}

struct FileCase {
    const wchar_t* folder;
    const wchar_t* file;
    int face;
};

TEST(FaceCodes, FaceNumberOfFile)
{
    // As the table sets out, a face needs exactly three digits and the .gif extension in that
    // folder, with case ignored; 035 is the last face, and a missing or empty folder or a NULL
    // file gives -1.
    const FileCase cases[] = {
        {FOLDER, L"C:\\skin\\Face\\000.gif", 0},
        {FOLDER, L"c:\\SKIN\\face\\035.GIF", 35},
        {FOLDER, L"C:\\skin\\Face\\036.gif", -1}, // past the faces
        {FOLDER, L"C:\\skin\\Face\\12.gif", -1},
        {FOLDER, L"C:\\skin\\Face\\0a1.gif", -1},
        {FOLDER, L"C:\\skin\\Face\\001.png", -1},
        {FOLDER, L"C:\\other\\001.gif", -1},
        {L"", L"C:\\skin\\Face\\001.gif", -1},
        {NULL, L"C:\\skin\\Face\\001.gif", -1},
        {FOLDER, NULL, -1},
    };
    // A NULL file is printed as "(null)" instead of being turned into a CString.
    for (const FileCase& c : cases)
        EXPECT_EQ(c.face, FaceNumberOfFile(c.folder, c.file)) << (c.file != NULL ? Narrow(c.file) : "(null)");
}

FaceCodeObject SmileyObject(long position, const wchar_t* file)
{
    FaceCodeObject object;
    object.readable = true;
    object.position = position;
    object.smileyFile = file;
    return object;
}

// A NULL group stands for a picture whose RTF could not be read; it still gets a mark.
FaceCodeObject PictureObject(long position, const char* group)
{
    FaceCodeObject object;
    object.readable = true;
    object.position = position;
    object.picture = true;
    object.pictureGroup = group;
    return object;
}

// A default FaceCodeObject is used as the object that could not be read, which the maker must
// skip.
FaceCodeObject UnreadableObject() { return FaceCodeObject(); }

// codes pairs each character position with the code expected there; onlyPicked is the expected
// onlyPickedFaces.
struct MakeCase {
    const char* name;
    std::vector<FaceCodeObject> objects;
    const wchar_t* text;
    std::vector<std::pair<long, CString>> codes; // "<mark>" stands for a picture mark
    bool onlyPicked;
};

TEST(FaceCodes, CodesOfObjects)
{
    // Each entry pairs a code with a file: the smiley codes come from this list, except for a file
    // in FOLDER, whose code the table expects from its face number (001 gives ";ka" although that
    // file is not in the list).
    PickedFaceList picked = {{L";se", L"D:\\picked\\a.gif"}, {L";ax", L"C:\\skin\\Face\\025.gif"}};
    const MakeCase cases[] = {
        {"picked smileys alone",
         {SmileyObject(0, L"D:\\picked\\a.gif"), SmileyObject(1, L"C:\\skin\\Face\\025.gif")},
         L"\xFFFC \xFFFC\r",
         {{0, L";se"}, {1, L";ax"}},
         true},
        {"picked smileys beside text", {SmileyObject(2, L"D:\\picked\\a.gif")}, L"hi\xFFFC", {{2, L";se"}}, false},
        {"typed face of the folder", {SmileyObject(0, L"C:\\skin\\Face\\001.gif")}, L"\xFFFC", {{0, L";ka"}}, false},
        {"unknown smiley stays", {SmileyObject(3, L"D:\\other.gif")}, L"abc\xFFFC", {{3, L""}}, false},
        {"an unreadable object is skipped",
         {UnreadableObject(), SmileyObject(1, L"D:\\picked\\a.gif")},
         L"\xFFFC\xFFFC",
         {{1, L";se"}},
         false},
        {"a picture gets a mark",
         {PictureObject(0, "{\\pict x}"), SmileyObject(1, L"D:\\picked\\a.gif")},
         L"\xFFFC\xFFFC",
         {{0, L"<mark>"}, {1, L";se"}},
         false},
        {"an unreadable picture too", {PictureObject(4, NULL)}, L"text\xFFFC", {{4, L"<mark>"}}, false},
        {"no object", {}, L"", {}, false},
    };
    for (const MakeCase& c : cases) {
        FaceCodes codes;
        FaceCodesMake(c.objects.data(), (int)c.objects.size(), picked, FOLDER, c.text, 0x1234, &codes);
        ASSERT_EQ(c.codes.size(), codes.codes.size()) << c.name;
        for (size_t i = 0; i < c.codes.size(); i++) {
            EXPECT_EQ(c.codes[i].first, codes.codes[i].first) << c.name;
            // Only the first 13 characters, "VtPictureMark", are compared, since the rest of a
            // mark is not fixed by the test.
            if (c.codes[i].second == L"<mark>")
                EXPECT_EQ(0, wcsncmp(codes.codes[i].second, L"VtPictureMark", 13)) << c.name;
            else
                EXPECT_TRUE(c.codes[i].second == codes.codes[i].second)
                    << c.name << ": " << Narrow(codes.codes[i].second);
        }
        EXPECT_EQ(c.onlyPicked, codes.onlyPickedFaces) << c.name;
        // Cleared for each case, because each iteration makes a fresh FaceCodes.
        FaceCodesClear(&codes);
    }
}

TEST(FaceCodes, OnlyPickedSmileysAreOneGreenLine)
{
    PickedFaceList picked = {{L";wx", L"D:\\a.gif"}, {L";ka", L"D:\\b.gif"}};
    FaceCodeObject objects[] = {SmileyObject(0, L"D:\\a.gif"), SmileyObject(1, L"D:\\b.gif")};
    FaceCodes codes;
    FaceCodesMake(objects, 2, picked, FOLDER, L"\xFFFC\xFFFC", 1, &codes);
    ASSERT_TRUE(codes.onlyPickedFaces);
    int length = 0;
    char* line = FaceCodesLine(&codes, &length);
    ASSERT_NE(nullptr, line);
    // The expected line is the notice template filled with the six bytes ";wx;ka", with its last
    // "\par" removed (rfind finds the last one).
    char* full = ChatFillRtfTemplate(NoticeRtfTemplate, ";wx;ka", 6);
    std::string expected(full);
    expected.erase(expected.rfind("\\par"), 4); // the line adds no paragraph of its own
    EXPECT_EQ(expected, std::string(line, length));
    // The length equals strlen, so the line is terminated and holds no zero byte inside.
    EXPECT_EQ((int)strlen(line), length);
    free(full);
    free(line);
    FaceCodesClear(&codes);
}

struct ParagraphCase {
    const char* rtf;
    const char* expected;
};

TEST(FaceCodes, WithoutLastParagraph)
{
    // Only the last "\par" control word goes; "\pard" is another word and is kept, and an empty
    // text gives an empty but non-NULL result.
    const ParagraphCase cases[] = {
        {"{\\rtf1 a\\par}", "{\\rtf1 a}"},
        {"{\\rtf1 a\\par b\\par\r\n}\r\n", "{\\rtf1 a\\par b\r\n}\r\n"},
        {"{\\rtf1 {a\\par} }", "{\\rtf1 {a} }"},
        {"{\\rtf1 a}", "{\\rtf1 a}"},             // no paragraph mark: unchanged
        {"{\\rtf1 a\\pard}", "{\\rtf1 a\\pard}"}, // another word
        {"", ""},
    };
    for (const ParagraphCase& c : cases) {
        int length = -1;
        char* cut = RtfWithoutLastParagraph(c.rtf, (int)strlen(c.rtf), &length);
        ASSERT_NE(nullptr, cut);
        EXPECT_EQ(std::string(c.expected), std::string(cut, length)) << c.rtf;
        // The result is terminated right after length bytes.
        EXPECT_EQ(0, cut[length]);
        free(cut);
    }
}

TEST(FaceCodes, FinishPutsThePicturesBack)
{
    FaceCodeObject objects[] = {PictureObject(1, "{\\pict 0102}"), PictureObject(2, NULL)};
    FaceCodes codes;
    FaceCodesMake(objects, 2, PickedFaceList(), FOLDER, L"a\xFFFC\xFFFC", 7, &codes);
    ASSERT_EQ(2u, codes.codes.size());
    // The RTF holds both marks, just as the maker placed them after "a".
    std::string text = std::string("{\\rtf1 a") + Narrow(codes.codes[0].second) + Narrow(codes.codes[1].second) + "}";
    char* rtf = (char*)malloc(text.size()); // as the rich edit gives it: not terminated
    memcpy(rtf, text.data(), text.size());
    int length = 0;
    char* done = FaceCodesFinish(rtf, (int)text.size(), &codes.pictures, &length);
    ASSERT_NE(nullptr, done);
    // The first mark is replaced by its group; the second, with a NULL group, disappears without
    // leaving text.
    EXPECT_EQ("{\\rtf1 a{\\pict 0102}}", std::string(done));
    EXPECT_EQ((int)strlen(done), length);
    free(done);
    // A NULL RTF yields NULL and sets length to 0.
    EXPECT_EQ(nullptr, FaceCodesFinish(NULL, 0, &codes.pictures, &length));
    EXPECT_EQ(0, length);
    FaceCodesClear(&codes);
}

} // namespace
