/*
 * The GIF block walk: block kinds and lengths, frames found in files made
 * at build time, and every cut of a file read without leaving its bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "uikit/gif_blocks.h"
#include "uikit/tests/imaging/imaging_test_util.h"

namespace {

// Copies a build-time test file into a vector through ReadToGlobal and frees the global memory
// afterwards. An unreadable file gives an empty vector, so the checks that follow see a failed
// header read and no frames rather than a crash.
std::vector<BYTE> ReadBytes(const wchar_t* name)
{
    DWORD size = 0;
    HGLOBAL memory = ReadToGlobal(ImagingData(name), &size);
    std::vector<BYTE> out;
    if (memory == NULL)
        return out;
    const BYTE* at = (const BYTE*)::GlobalLock(memory);
    out.assign(at, at + size);
    ::GlobalUnlock(memory);
    ::GlobalFree(memory);
    return out;
}

// Walks frames the way a reader would: the header first, then GifNextFrame from screen.firstBlock,
// with pos carried from call to call until the walk answers false. A header that fails to read
// gives an empty list.
std::vector<GifFrameSpan> Frames(const std::vector<BYTE>& data)
{
    std::vector<GifFrameSpan> frames;
    GifScreen screen;
    if (!GifReadScreen(data.data(), data.size(), &screen))
        return frames;
    size_t pos = screen.firstBlock;
    GifFrameSpan span;
    while (GifNextFrame(data.data(), data.size(), &pos, &span))
        frames.push_back(span);
    return frames;
}

// Each hand-made block is classified and measured at offset 0. An expected length of 0 marks a
// block whose bytes do not all fit, while its kind is still named from the leading bytes; the
// 7-byte control block, for example, is GIF_BLOCK_CONTROL with length 0.
TEST(GifBlocksTest, KindsAndLengthsOfHandMadeBlocks)
{
    const struct {
        std::vector<BYTE> bytes;
        GifBlockKind kind;
        size_t length;
    } cases[] = {
        {{0x21, 0xF9, 4, 0x08, 3, 0, 0, 0}, GIF_BLOCK_CONTROL, 8},
        {{0x21, 0xF9, 4, 0x08, 3, 0, 0}, GIF_BLOCK_CONTROL, 0}, // cut
        {{0x21, 0xFE, 2, 'h', 'i', 0}, GIF_BLOCK_COMMENT, 6},
        {{0x21, 0xFE, 2, 'h', 'i'}, GIF_BLOCK_COMMENT, 0},    // no terminator
        {{0x21, 0xFE, 9, 'h', 'i', 0}, GIF_BLOCK_COMMENT, 0}, // sub-block past the end
        {{0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0},
         GIF_BLOCK_APPLICATION,
         19},
        {{0x21, 0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 0}, GIF_BLOCK_PLAIN_TEXT, 18},
        {{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 1, 0x44, 0}, GIF_BLOCK_IMAGE, 14},
        {{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0, 2, 1, 0x44, 0}, GIF_BLOCK_IMAGE, 20}, // local table
        {{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x87}, GIF_BLOCK_IMAGE, 0}, // table past the end
        {{0x2C, 0, 0}, GIF_BLOCK_IMAGE, 0},
        {{0x3B}, GIF_BLOCK_TRAILER, 1},
        {{0x21, 0x77, 0}, GIF_BLOCK_UNKNOWN, 0},
        {{0x21}, GIF_BLOCK_UNKNOWN, 0},
        {{0x00}, GIF_BLOCK_UNKNOWN, 0},
    };
    // Counts the rows so that a failure message names the case.
    int i = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind, GifClassifyBlock(c.bytes.data(), c.bytes.size(), 0)) << "case " << i;
        EXPECT_EQ(c.length, GifBlockLength(c.bytes.data(), c.bytes.size(), 0)) << "case " << i;
        i++;
    }
    // A null buffer of size 0 must be classed unknown without any byte being read.
    EXPECT_EQ(GIF_BLOCK_UNKNOWN, GifClassifyBlock(NULL, 0, 0));
}

// anim3.gif reports a 24-byte colour table and a first block at 37, so the table ends at 37. A cut
// to 30 bytes leaves the table incomplete and must fail, as must a 12-byte cut.
TEST(GifBlocksTest, ScreenNeedsSignatureAndRoomForItsTable)
{
    std::vector<BYTE> gif = ReadBytes(L"anim3.gif");
    ASSERT_GT(gif.size(), 40u);
    GifScreen screen;
    ASSERT_TRUE(GifReadScreen(gif.data(), gif.size(), &screen));
    EXPECT_EQ(16, screen.width);
    EXPECT_EQ(16, screen.height);
    EXPECT_EQ(24, screen.colourTableSize);
    EXPECT_EQ(RGB(255, 255, 255), screen.background);
    EXPECT_EQ(37u, screen.firstBlock);
    EXPECT_FALSE(GifReadScreen(gif.data(), 30, &screen)) << "table cut";
    EXPECT_FALSE(GifReadScreen(gif.data(), 12, &screen));
    std::vector<BYTE> bad = ReadBytes(L"bad_version.gif");
    EXPECT_FALSE(GifHasSignature(bad.data(), bad.size()));
    EXPECT_FALSE(GifReadScreen(bad.data(), bad.size(), &screen));
    EXPECT_TRUE(GifHasSignature((const BYTE*)"GIF87a", 6));
    // The signature check needs all six bytes; a five-byte prefix fails.
    EXPECT_FALSE(GifHasSignature((const BYTE*)"GIF87", 5));
}

// Each file's frames in walk order. Delay -1 appears for anim3's third frame, which has no control
// extension. An empty row means no complete frame was found, and truncated_third yields only the
// two whole frames before its cut.
TEST(GifBlocksTest, FramesOfTheTestFiles)
{
    const struct {
        const wchar_t* name;
        std::vector<int> delays;
        std::vector<int> disposals;
    } cases[] = {
        {L"anim3.gif", {3, 5, -1}, {1, 1, 0}},     {L"dispose2.gif", {5, 5, 500}, {1, 2, 1}},
        {L"dispose3.gif", {5, 5, 500}, {1, 3, 1}}, {L"still_frame.gif", {10}, {0}},
        {L"truncated_first.gif", {}, {}},          {L"truncated_third.gif", {3, 3}, {1, 1}},
        {L"outside.gif", {5, 5, 5}, {2, 3, 1}},    {L"pillow3.gif", {3, 5, 20}, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        std::vector<GifFrameSpan> frames = Frames(ReadBytes(c.name));
        std::vector<int> delays, disposals;
        for (const GifFrameSpan& f : frames) {
            delays.push_back(f.delay);
            disposals.push_back(f.disposal);
        }
        EXPECT_EQ(c.delays, delays) << Narrow(c.name);
        EXPECT_EQ(c.disposals, disposals) << Narrow(c.name);
    }
    // The walk reports frame positions and sizes as stored, even when they lie far outside the
    // screen.
    std::vector<GifFrameSpan> outside = Frames(ReadBytes(L"outside.gif"));
    ASSERT_EQ(3u, outside.size());
    EXPECT_EQ(1000, outside[1].left);
    EXPECT_EQ(1000, outside[1].top);
    EXPECT_EQ(8, outside[1].width);
    EXPECT_EQ(60000, outside[2].width);
    // The walk itself caps nothing: all 3000 frames come back, while the control stops at its own
    // limit.
    EXPECT_EQ(3000u, Frames(ReadBytes(L"many_frames.gif")).size());
}

// A frame starts at its control extension when it has one and at its image otherwise. Consecutive
// frames abut, and the last frame ends where the trailer begins.
TEST(GifBlocksTest, AFrameSpansItsControlExtensionThroughItsImage)
{
    std::vector<BYTE> gif = ReadBytes(L"anim3.gif");
    std::vector<GifFrameSpan> frames = Frames(gif);
    ASSERT_EQ(3u, frames.size());
    // The application and comment extensions before the first frame are not part of it.
    EXPECT_EQ(GIF_BLOCK_CONTROL, GifClassifyBlock(gif.data(), gif.size(), frames[0].start));
    EXPECT_EQ(GIF_BLOCK_CONTROL, GifClassifyBlock(gif.data(), gif.size(), frames[1].start));
    EXPECT_EQ(GIF_BLOCK_IMAGE, GifClassifyBlock(gif.data(), gif.size(), frames[2].start)) << "no control extension";
    EXPECT_EQ(frames[0].end, frames[1].start);
    EXPECT_EQ(GIF_BLOCK_TRAILER, GifClassifyBlock(gif.data(), gif.size(), frames[2].end));
}

// Every prefix length from 0 up to the whole file is walked. A prefix may never give more frames
// than the full file, and no frame it yields may end beyond the cut.
TEST(GifBlocksTest, EveryCutOfAFileStaysInsideIt)
{
    std::vector<BYTE> gif = ReadBytes(L"outside.gif");
    size_t full = Frames(gif).size();
    for (size_t cut = 0; cut <= gif.size(); cut++) {
        // A copy of exactly cut bytes, so that reading past it is caught by the heap checks.
        std::vector<BYTE> part(gif.begin(), gif.begin() + cut);
        std::vector<GifFrameSpan> frames = Frames(part);
        // ASSERT stops at the first bad cut instead of reporting every later length.
        ASSERT_LE(frames.size(), full);
        for (const GifFrameSpan& f : frames)
            ASSERT_LE(f.end, cut);
    }
}

} // namespace
