/*
 * rtf_picture_marks_test.cpp - picture groups taken out of RTF as marks,
 * put back, and marks dropped from a text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "docformat/rtf_picture_marks.h"

namespace {

std::string Take(char* text)
{
    std::string s = text != NULL ? text : "<null>";
    free(text);
    return s;
}

const unsigned long kSet = 0xABCD12;

TEST(RtfPictureMarks, MarkText)
{
    RtfPictureMarks marks;
    RtfPictureMarksInit(&marks, kSet);
    char mark[RTF_PICTURE_MARK_SIZE];
    RtfPictureMarkText(&marks, 3, mark);
    EXPECT_STREQ("VtPictureMark00ABCD123.", mark);
    RtfPictureMarksInit(&marks, 0xFFFFFFFFul);
    RtfPictureMarkText(&marks, 123456789, mark);
    EXPECT_STREQ("VtPictureMarkFFFFFFFF123456789.", mark);
}

TEST(RtfPictureMarks, TakeMovesEachPictureGroupIntoTheSet)
{
    struct Case {
        const char* rtf;
        const char* taken;
        std::vector<std::string> groups;
    } cases[] = {
        {"{\\rtf1 a{\\pict\\dibitmap0 00ff}b\\par}", "{\\rtf1 a{VtPictureMark00ABCD120.}b\\par}",
         {"{\\pict\\dibitmap0 00ff}"}},
        // Two pictures, one with a group of its own inside; a control word
        // right before one.
        {"\\b{\\pict{\\*\\picprop{x}}\\wmetafile8 01}\\b0{\\pict 02} \\}",
         "\\b{VtPictureMark00ABCD120.}\\b0{VtPictureMark00ABCD121.} \\}",
         {"{\\pict{\\*\\picprop{x}}\\wmetafile8 01}", "{\\pict 02}"}},
        // An escaped brace inside does not end the group.
        {"x{\\pict \\} 0a}y", "x{VtPictureMark00ABCD120.}y", {"{\\pict \\} 0a}"}},
        // A longer control word and an unclosed group are no pictures.
        {"{\\pictfoo 1}{\\pict 2", "{\\pictfoo 1}{\\pict 2", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        RtfPictureMarks marks;
        RtfPictureMarksInit(&marks, kSet);
        EXPECT_EQ(c.taken, Take(RtfTakePictures(c.rtf, &marks))) << c.rtf;
        ASSERT_EQ((int)c.groups.size(), marks.count) << c.rtf;
        for (int i = 0; i < marks.count; i++)
            EXPECT_EQ(c.groups[i], marks.groups[i]) << c.rtf;
        RtfPictureMarksClear(&marks);
        EXPECT_EQ(0, marks.count);
    }
    EXPECT_EQ(nullptr, RtfTakePictures(NULL, NULL));
}

TEST(RtfPictureMarks, PutBringsTheGroupsBack)
{
    RtfPictureMarks marks;
    RtfPictureMarksInit(&marks, kSet);
    std::string taken = Take(RtfTakePictures("a{\\pict 01}b{\\pict 02}c", &marks));
    // A rich edit keeps the marks as text, around them whatever it writes.
    std::string written = "{\\rtf1\\ansi\\pard a" + taken.substr(2, 23) + "b" + taken.substr(28, 23) + "c\\par}";
    ASSERT_NE(std::string::npos, written.find("VtPictureMark00ABCD121.")) << written;
    EXPECT_EQ("{\\rtf1\\ansi\\pard a{\\pict 01}b{\\pict 02}c\\par}", Take(RtfPutPictures(written.c_str(), &marks)));
    // Put straight back: each group in the braces of its mark.
    EXPECT_EQ("a{{\\pict 01}}b{{\\pict 02}}c", Take(RtfPutPictures(taken.c_str(), &marks)));
    // A picture that could not be read leaves nothing; a text without marks
    // stays as it is.
    ASSERT_EQ(2, RtfPictureMarksAdd(&marks, NULL));
    EXPECT_EQ("x  y", Take(RtfPutPictures("x VtPictureMark00ABCD122. y", &marks)));
    EXPECT_EQ("plain", Take(RtfPutPictures("plain", &marks)));
    EXPECT_EQ(nullptr, RtfPutPictures(NULL, &marks));
    RtfPictureMarksClear(&marks);
    RtfPictureMarksClear(NULL);
}

TEST(RtfPictureMarks, DropRemovesWholeMarksOfAnySet)
{
    struct Case {
        const char* text;
        const char* left;
    } cases[] = {
        {"ab VtPictureMark00ABCD120.cd", "ab cd"},
        {"VtPictureMark0000000012.VtPictureMarkFFFFFFFF3.", ""},
        {"VtPictureMark00ABCD12.", "VtPictureMark00ABCD12."}, // no index
        {"VtPictureMark00ABCDX0.", "VtPictureMark00ABCDX0."}, // 7 hex digits
        {"VtPictureMark00ABCD120", "VtPictureMark00ABCD120"}, // no full stop
        {"\xd5\xd5 VtPicture", "\xd5\xd5 VtPicture"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        RtfDropPictureMarks(&text[0]);
        EXPECT_STREQ(c.left, text.c_str()) << c.text;
    }
    RtfDropPictureMarks(NULL);
}

} // namespace
