// The chat window's outgoing messages without any window: who may send,
// the form a peer takes, the body that goes out (packed, refused, plain
// UTF-8), whether it is echoed, the receipt entry and the message log row
// with its timer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "conversation/outgoing_message.h"
#include "docformat/rtf_picture_marks.h"
#include "engine/account.h"
#include "engine/message_db.h"
#include "engine/roster_store.h"
#include "foundation/zip_base64.h"

namespace {

struct SenderCase {
    bool hasSettings;
    bool barred;
    bool online;
    OutgoingRefusal refusal;
};

TEST(OutgoingMessage, WhoMaySend)
{
    const SenderCase cases[] = {
        {true, false, true, OUTGOING_OK},     {true, true, true, OUTGOING_BARRED},
        {true, true, false, OUTGOING_BARRED}, {true, false, false, OUTGOING_OFFLINE},
        {false, false, true, OUTGOING_OK},    {false, false, false, OUTGOING_OFFLINE},
    };
    for (const SenderCase& c : cases) {
        UserSettings settings = {};
        settings.sendingBarred = c.barred;
        Account account = {};
        // A NULL settings pointer counts as not barred: in the rows without settings, only the
        // online flag decides.
        account.settings = c.hasSettings ? &settings : NULL;
        EXPECT_EQ(c.refusal, OutgoingCheckSender(&account, c.online)) << c.barred << c.online;
    }
    // A NULL account is judged the same way, by the online flag alone.
    EXPECT_EQ(OUTGOING_OK, OutgoingCheckSender(NULL, true));
    EXPECT_EQ(OUTGOING_OFFLINE, OutgoingCheckSender(NULL, false));
}

// One shake row. known says whether a contact record is passed at all, state is that contact's
// status, and last and now are millisecond times of the previous shake and of this one.
struct ShakeCase {
    const char* name;
    bool room;
    bool known;
    int state;
    long long last, now;
    OutgoingShake verdict;
};

TEST(OutgoingMessage, ShakeVerdict)
{
    // The rows fix the order of the checks. A room or an unknown peer gets nothing. An offline or
    // invisible peer gets PEER_AWAY even 10 ms after a shake, so the away check comes before the
    // interval check, and a busy peer still shakes. At last 1000, a now of 1000 +
    // CHAT_SHAKE_INTERVAL_MS is still too often and one millisecond later sends, so the gap must
    // exceed the interval strictly.
    const ShakeCase cases[] = {
        {"first shake", false, true, ACCOUNT_STATUS_ONLINE, 0, 100, OUTGOING_SHAKE_SEND},
        {"a room does not shake", true, true, ACCOUNT_STATUS_ONLINE, 0, 100, OUTGOING_SHAKE_NOTHING},
        {"an unknown peer", false, false, ACCOUNT_STATUS_ONLINE, 0, 100, OUTGOING_SHAKE_NOTHING},
        {"offline peer", false, true, ACCOUNT_STATUS_OFFLINE, 0, 100, OUTGOING_SHAKE_PEER_AWAY},
        {"invisible peer", false, true, ACCOUNT_STATUS_INVISIBLE, 0, 100, OUTGOING_SHAKE_PEER_AWAY},
        {"busy peer", false, true, ACCOUNT_STATUS_BUSY, 0, 100, OUTGOING_SHAKE_SEND},
        {"away first, then too often", false, true, ACCOUNT_STATUS_OFFLINE, 90, 100, OUTGOING_SHAKE_PEER_AWAY},
        {"within four seconds", false, true, ACCOUNT_STATUS_ONLINE, 1000, 1000 + CHAT_SHAKE_INTERVAL_MS,
         OUTGOING_SHAKE_TOO_OFTEN},
        {"after four seconds", false, true, ACCOUNT_STATUS_ONLINE, 1000, 1001 + CHAT_SHAKE_INTERVAL_MS,
         OUTGOING_SHAKE_SEND},
    };
    for (const ShakeCase& c : cases) {
        RosterContact contact = {};
        contact.state = c.state;
        EXPECT_EQ(c.verdict, OutgoingShakeVerdict(c.room, c.known ? &contact : NULL, c.last, c.now)) << c.name;
    }
}

TEST(OutgoingMessage, RefusalTexts)
{
    // OUTGOING_OK has no report, so a caller shows nothing for it.
    EXPECT_EQ(nullptr, OutgoingRefusalReport(OUTGOING_OK));
    EXPECT_STREQ(L"您被禁止发言", OutgoingRefusalReport(OUTGOING_BARRED));
    EXPECT_STREQ(L"离线状态不能发送信息", OutgoingRefusalReport(OUTGOING_OFFLINE));
    EXPECT_STREQ(L"图片无法发送", OutgoingRefusalReport(OUTGOING_PICTURE_UNREADABLE));
    EXPECT_STREQ(L"图片过大，无法发送", OutgoingRefusalReport(OUTGOING_PICTURES_TOO_LARGE));
    EXPECT_STREQ(L"消息过大，无法发送", OutgoingRefusalReport(OUTGOING_TOO_LARGE));
}

struct OutgoingFormCase {
    bool contact;
    const char* resource;
    bool room;
    bool rtf;
};

TEST(OutgoingMessage, FormOfThePeer)
{
    // A contact takes RTF when it has no resource, an empty one, or the client's own resource name
    // in any letter case; a longer name such as the one ending in 2 does not match. Any other
    // resource means plain text even when room is set, because a contact outranks the room flag.
    // With no contact, the room flag alone decides.
    const OutgoingFormCase cases[] = {
        {true, NULL, false, true},
        {true, "", false, true},
        {true, "VantriClient", false, true},
        {true, "VANTRICLIENT", false, true},
        {true, "vantriclient", false, true},
        {true, "Psi", false, false},
        {true, "VantriClient2", false, false},
        {true, "Psi", true, false}, // a contact is no room
        {false, NULL, true, true},
        {false, NULL, false, false},
    };
    for (const OutgoingFormCase& c : cases) {
        RosterContact contact = {};
        // Cast only to fit the char* field of RosterContact.
        contact.resource = (char*)c.resource;
        EXPECT_EQ(c.rtf, OutgoingPeerTakesRtf(c.contact ? &contact : NULL, c.room))
            << (c.resource != NULL ? c.resource : "(none)") << " room " << c.room;
    }
}

// RTF of exactly length bytes that packs well.
std::string FillerRtfOfLength(size_t length)
{
    std::string rtf = "{\\rtf1 ";
    // Grows to length - 1 so that the closing brace makes exactly length bytes. For length 10, the
    // 7-byte head gets two letters and then the brace. The repeating a, b, c run packs well, and
    // callers pass lengths of 100 and more.
    while (rtf.size() < length - 1)
        rtf += 'a' + (char)(rtf.size() % 3);
    return rtf + "}";
}

// Bytes that do not pack (a fixed pseudo-random sequence).
std::string Noise(size_t length)
{
    std::string bytes(length, '\0');
    // A fixed seed makes the same bytes on every run.
    unsigned int x = 12345;
    for (size_t i = 0; i < length; i++) {
        x = x * 1103515245u + 12345u;
        // Each byte falls between '!' and 'z', so the result is printable text that barely
        // compresses.
        bytes[i] = (char)('!' + (x >> 16) % 90);
    }
    return bytes;
}

struct RtfCase {
    size_t length;
    int zip;
};

TEST(OutgoingMessage, RtfIsPackedFromTheThreshold)
{
    // CHAT_ZIP_THRESHOLD - 1 stays plain and CHAT_ZIP_THRESHOLD itself is packed, so packing
    // starts at the threshold and includes it.
    const RtfCase cases[] = {{100, 0}, {CHAT_ZIP_THRESHOLD - 1, 0}, {CHAT_ZIP_THRESHOLD, 1}, {50000, 1}};
    for (const RtfCase& c : cases) {
        std::string rtf = FillerRtfOfLength(c.length);
        ASSERT_EQ(c.length, rtf.size());
        OutgoingMessage message;
        // With a peer that takes RTF, the wide text plays no part in the body.
        ASSERT_EQ(OUTGOING_OK, OutgoingMessageMake(true, rtf.c_str(), (int)rtf.size(), L"ignored", &message));
        ASSERT_NE(nullptr, message.body);
        EXPECT_EQ(c.zip, message.zip) << c.length;
        if (c.zip) {
            // A packed body carries the unpacked byte count, which UnzipBase64 needs along with
            // the body length; a plain body leaves originalLength at 0.
            EXPECT_EQ((int)c.length, message.originalLength);
            char* unpacked = UnzipBase64((int)strlen(message.body), message.body, message.originalLength);
            EXPECT_EQ(rtf, std::string(unpacked != NULL ? unpacked : ""));
            free(unpacked);
        } else {
            EXPECT_EQ(0, message.originalLength);
            EXPECT_EQ(rtf, std::string(message.body));
        }
        // Clear releases the body and sets it to NULL, as the next check shows.
        OutgoingMessageClear(&message);
        EXPECT_EQ(nullptr, message.body);
    }
}

TEST(OutgoingMessage, TooLargeAfterPackingIsRefused)
{
    // CHAT_BODY_LIMIT noise bytes plus the RTF wrapper stay over the limit after packing, so the
    // message is refused and no body is left.
    std::string rtf = "{\\rtf1 " + Noise(CHAT_BODY_LIMIT) + "}";
    OutgoingMessage message;
    EXPECT_EQ(OUTGOING_TOO_LARGE, OutgoingMessageMake(true, rtf.c_str(), (int)rtf.size(), NULL, &message));
    EXPECT_EQ(nullptr, message.body);
    // Plain text is not measured here: the RTF limit is the server's stanza.
    EXPECT_EQ(OUTGOING_OK, OutgoingMessageMake(false, rtf.c_str(), (int)rtf.size(), L"x", &message));
    OutgoingMessageClear(&message);
    // A NULL RTF of length 0 is not refused; it simply yields no body.
    EXPECT_EQ(OUTGOING_OK, OutgoingMessageMake(true, NULL, 0, NULL, &message));
    EXPECT_EQ(nullptr, message.body); // nothing to send, nothing refused
}

struct PlainCase {
    std::wstring text;
    const char* utf8; // NULL: nothing goes out
    OutgoingRefusal refusal;
};

TEST(OutgoingMessage, PlainPeersGetUtf8WithoutPictures)
{
    // Builds one picture mark as text, from a mark set with one picture, and widens it char by
    // char to search for it in the wide text.
    char mark[RTF_PICTURE_MARK_SIZE];
    RtfPictureMarks marks;
    RtfPictureMarksInit(&marks, 0xABCD);
    RtfPictureMarksAdd(&marks, "{\\pict 00}");
    RtfPictureMarkText(&marks, 0, mark);
    std::wstring wideMark(mark, mark + strlen(mark));
    // A mark inside text is cut out ("see " + mark + "here" gives "see here"). Characters outside
    // code page 936 and surrogate pairs still go out as UTF-8. Lone surrogates, control characters
    // other than tab, CR and LF, and U+FFFF are refused. An empty text is accepted with no body,
    // but a text that is only a mark is refused.
    const PlainCase cases[] = {
        {L"hello ;wx", "hello ;wx", OUTGOING_OK},
        {L"\u4f60\u597d", "\xe4\xbd\xa0\xe5\xa5\xbd", OUTGOING_OK}, // 你好
        {L"see " + wideMark + L"here", "see here", OUTGOING_OK},
        {L"", NULL, OUTGOING_OK},
        // What code page 936 lacks, or a GBK converter does: as the input shows it.
        {L"\u20ac", "\xe2\x82\xac", OUTGOING_OK},
        {L"\u00bd", "\xc2\xbd", OUTGOING_OK},
        {L"\xd840\xdc00", "\xf0\xa0\x80\x80", OUTGOING_OK}, // U+20000
        {L"tab\tline\r\n", "tab\tline\r\n", OUTGOING_OK},
        // What UTF-8 in an XML stream cannot carry, and nothing left to send.
        {L"a\xd800", NULL, OUTGOING_NOT_CARRIED},
        {L"\xdc00" L"b", NULL, OUTGOING_NOT_CARRIED},
        {L"bell\x0007", NULL, OUTGOING_NOT_CARRIED},
        {L"\xffff", NULL, OUTGOING_NOT_CARRIED},
        {wideMark, NULL, OUTGOING_NOT_CARRIED},
    };
    for (const PlainCase& c : cases) {
        OutgoingMessage message;
        // The 9-byte RTF has no effect on a plain peer's body; only the wide text does.
        EXPECT_EQ(c.refusal, OutgoingMessageMake(false, "{\\rtf1 x}", 9, c.text.c_str(), &message));
        if (c.utf8 == NULL) {
            EXPECT_EQ(nullptr, message.body);
        } else {
            ASSERT_NE(nullptr, message.body);
            EXPECT_STREQ(c.utf8, message.body);
        }
        // Plain bodies are not packed in any of these rows.
        EXPECT_EQ(0, message.zip);
        OutgoingMessageClear(&message);
    }
    OutgoingMessage message;
    // A NULL text is accepted and sends nothing.
    EXPECT_EQ(OUTGOING_OK, OutgoingMessageMake(false, "{\\rtf1 x}", 9, NULL, &message));
    EXPECT_EQ(nullptr, message.body);
    EXPECT_STREQ(L"\u4e0d\u80fd\u53d1\u9001\u8be5\u683c\u5f0f\u6570\u636e\u7ed9\u5bf9\u65b9",
                 OutgoingRefusalReport(OUTGOING_NOT_CARRIED)); // 不能发送该格式数据给对方
    RtfPictureMarksClear(&marks);
}

TEST(OutgoingMessage, PicturesThatPackTooLargeAreRefused)
{
    // A noise picture just under the zip threshold passes, and one of CHAT_BODY_LIMIT noise bytes
    // is too large once packed. The filler twice the limit passes; it holds no \pict group.
    std::string small = "{\\pict " + Noise(CHAT_ZIP_THRESHOLD - 10) + "}";
    std::string large = "{\\pict " + Noise(CHAT_BODY_LIMIT) + "}";
    std::string wellPacked = FillerRtfOfLength(CHAT_BODY_LIMIT * 2);
    EXPECT_EQ(OUTGOING_OK, OutgoingCheckPictureGroups(small.data(), small.size()));
    EXPECT_EQ(OUTGOING_PICTURES_TOO_LARGE, OutgoingCheckPictureGroups(large.data(), large.size()));
    EXPECT_EQ(OUTGOING_OK, OutgoingCheckPictureGroups(wellPacked.data(), wellPacked.size()));
    // NULL with length 0 is accepted.
    EXPECT_EQ(OUTGOING_OK, OutgoingCheckPictureGroups(NULL, 0));
}

struct EchoCase {
    const wchar_t* text;
    int rtfLength;
    int objects;
    bool echoes;
};

TEST(OutgoingMessage, BlankMessagesAreNotEchoed)
{
    // Text with a non-white character echoes. White space with an object echoes only once the RTF
    // reaches CHAT_BLANK_RTF_LIMIT bytes, and one byte short does not. A long RTF with no object,
    // an empty text with no object and a NULL text never echo.
    const EchoCase cases[] = {
        {L"hi", 100, 0, true},
        {L"  hi  ", 500, 0, true},
        {L"   ", 100, 0, false},
        {L"   ", 500, 0, false},     // long RTF of spaces, but no object
        {L" \xFFFC ", 500, 1, true}, // white space beside a picture
        {L"\r\n\t", CHAT_BLANK_RTF_LIMIT - 1, 1, false},
        {L"", CHAT_BLANK_RTF_LIMIT, 1, true},
        {L"", 10, 0, false},
        {NULL, 10, 0, false},
    };
    for (const EchoCase& c : cases)
        EXPECT_EQ(c.echoes, OutgoingEchoes(c.text, c.rtfLength, c.objects)) << c.rtfLength << " " << c.objects;
}

struct ReceiptCase {
    int header;
    const char* id;
    int marks;
    int position;
};

TEST(OutgoingMessage, ReceiptPosition)
{
    // The position is header minus marks, so 40 with 3 marks gives 37, and 1 with no marks gives
    // 1. A header of 0 or less, or an empty or NULL id, gives -1.
    const ReceiptCase cases[] = {
        {40, "m1", 0, 40}, {40, "m1", 3, 37}, {1, "m1", 0, 1},   {0, "m1", 0, -1},
        {-1, "m1", 0, -1}, {40, "", 0, -1},   {40, NULL, 0, -1},
    };
    for (const ReceiptCase& c : cases)
        EXPECT_EQ(c.position, OutgoingReceiptPosition(c.header, c.id, c.marks)) << c.header << " " << c.marks;
}

struct MarkCase {
    const char* name;
    std::vector<int> marks;
    int position;
    int at;    // -1: no mark
    int shift; // marks before it (unchanged: 99)
};

TEST(OutgoingMessage, ReceiptMarkStandsAfterTheMarksBeforeIt)
{
    // The mark goes at position - 1, moved on by the count of existing marks strictly below that
    // place. With marks {4} and position 10, the place 9 has one mark below it, which gives 10 and
    // shift 1. A mark at 9 itself does not move it. Positions under 3 give -1 and leave shift
    // unwritten.
    const MarkCase cases[] = {
        {"first mark", {}, 10, 9, 0},
        {"after an earlier message's mark", {4}, 10, 10, 1},
        {"two receipts in a row: p - 1, then p'", {9}, 30, 30, 1},
        {"a later message's mark does not count", {4, 20}, 10, 10, 1},
        {"a mark at the same place stays after", {9}, 10, 9, 0},
        {"the least place", {}, 3, 2, 0},
        {"no place", {1}, 2, -1, 99},
        {"none at all", {}, 0, -1, 99},
    };
    for (const MarkCase& c : cases) {
        // 99 reveals whether the call wrote shift at all.
        int shift = 99;
        EXPECT_EQ(c.at, OutgoingReceiptMarkAt(c.marks, c.position, &shift)) << c.name;
        EXPECT_EQ(c.shift, shift) << c.name;
    }
    std::vector<int> marks;
    for (int position : {30, 10, 20, 10})
        OutgoingReceiptMarkAdd(&marks, position);
    // Each add stores position - 1 and keeps the list sorted with duplicates, so 30, 10, 20 and 10
    // become {9, 9, 19, 29}.
    EXPECT_EQ((std::vector<int>{9, 9, 19, 29}), marks);
}

TEST(OutgoingMessage, LogTimerWritesTheFirstRowOnTheSecondTick)
{
    // The counter lives with the caller and is passed by pointer. Starting at 1, the first row
    // waits one tick and is due on the second.
    int tick = 1;
    const bool firstRow[] = {false, true};
    for (bool due : firstRow)
        EXPECT_EQ(due, OutgoingLogTick(&tick));
    // A later row: due on its first tick, every time.
    for (int row = 0; row < 3; row++)
        EXPECT_TRUE(OutgoingLogTick(&tick)) << row;
}

TEST(OutgoingMessage, LogRow)
{
    // The first two parts become the sender and its resource in the row.
    JidParts parts = {(char*)"me@example.org", (char*)"VantriClient", (char*)"me", (char*)"example.org"};
    Account account = {};
    account.jid = (char*)"me@example.org/VantriClient";
    account.jidParts = &parts;
    const char* echo = "{\\rtf1\\ansi  hello there \\par}";
    MessageLogEntry entry;
    char* plain = NULL;
    // The peer goes in without a resource. plainText is the echo reduced to text with its outer
    // spaces trimmed, so "  hello there " gives "hello there". It is also handed back through
    // plain for the caller to free, and tbody is the echo pointer itself.
    ASSERT_TRUE(OutgoingLogEntry(&account, "you@example.org", "s42", echo, &entry, &plain));
    EXPECT_STREQ("me@example.org", entry.tfrom);
    EXPECT_STREQ("VantriClient", entry.tfromResource);
    EXPECT_STREQ("you@example.org", entry.tto);
    EXPECT_EQ(nullptr, entry.ttoResource);
    EXPECT_STREQ("s42", entry.tsessionid);
    EXPECT_STREQ("hello there", entry.plainText);
    EXPECT_EQ(plain, entry.plainText);
    EXPECT_EQ(echo, entry.tbody);
    EXPECT_EQ(1, entry.tbodytype);
    free(plain);
    // Without parsed parts the jid as typed is the sender.
    account.jidParts = NULL;
    ASSERT_TRUE(OutgoingLogEntry(&account, "you@example.org", NULL, echo, &entry, &plain));
    EXPECT_STREQ("me@example.org/VantriClient", entry.tfrom);
    EXPECT_EQ(nullptr, entry.tfromResource);
    free(plain);
    EXPECT_FALSE(OutgoingLogEntry(NULL, "you@example.org", NULL, echo, &entry, &plain));
    EXPECT_FALSE(OutgoingLogEntry(&account, "you@example.org", NULL, NULL, &entry, &plain));
    // A failing call leaves plain NULL.
    EXPECT_EQ(nullptr, plain);
}

} // namespace
