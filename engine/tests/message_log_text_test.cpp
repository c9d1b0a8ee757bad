// The chat log's text column on real SQLite files: texts with the euro sign,
// traditional characters and broken bytes get their text at insert, and rows
// that earlier builds stored without text are filled at open and found by
// search.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/message_db.h"
#include "engine/tests/core_test_support.h"
#include "foundation/foundation.h"

namespace {

int CollectTexts(void* userData, int, char** values, char**)
{
    ((std::vector<std::string>*)userData)->push_back(values[0] ? values[0] : "<NULL>");
    return 0;
}

// The maker of an RTF body's text: the text after "{\rtf1 " up to the last
// brace, so a test sees which rows went through it.
char* TestTextOf(const char* rtf)
{
    std::string body = rtf + 7;
    body = "rtf:" + body.substr(0, body.size() - 1);
    return StrDup(body.c_str());
}

class MessageLogText : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoreTestStartup();
        memset(&db_, 0, sizeof(db_));
    }
    void TearDown() override { MessageLogClose(&db_); }

    int Insert(const char* text)
    {
        MessageLogEntry e = {"a@x", "res", "b@x", "res2", "session", text, "{\\rtf1 x}", 1};
        return MessageLogInsert(&e, &db_);
    }

    std::vector<std::string> Texts(const char* sql = "SELECT txml FROM messagelog ORDER BY rowid")
    {
        std::vector<std::string> texts;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db_.db, sql, CollectTexts, &texts, nullptr)) << sql;
        return texts;
    }

    TempFolder folder_;
    MessageLogDb db_;
};

// The texts whose column stayed NULL: the euro sign (code page 936 has it,
// GBK as libiconv knows it does not) and bytes that are not GBK at all.
TEST_F(MessageLogText, EveryInsertedRowGetsItsText)
{
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    const struct {
        const char* gbk;
        const char* utf8;
    } cases[] = {
        {"price 5\x80 ok", "price 5\xE2\x82\xAC ok"},                                   // euro sign
        {"\xB7\xB1\xF3\x77 \x8F\x88\xFB\x90", "\xE7\xB9\x81\xE9\xAB\x94 \xE5\xBC\xB5\xE9\xBA\x97"}, // 繁體 張麗
        {"caf\xA8\xA6", "caf\xC3\xA9"},                                                  // é in GBK
    };
    for (const auto& c : cases)
        ASSERT_EQ(MESSAGE_DB_OK, Insert(c.gbk));
    ASSERT_EQ(MESSAGE_DB_OK, Insert("cut \xE9 lead"));
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(4u, texts.size());
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(cases[i].utf8, texts[i]) << i;
    // The broken byte becomes one character; the words around it stay.
    EXPECT_EQ(0u, texts[3].find("cut ")) << texts[3];
    EXPECT_NE(std::string::npos, texts[3].find("lead")) << texts[3];
    EXPECT_EQ(1, MessageLogCountMatching(&db_, "a@x", "b@x", "5\x80"));
    EXPECT_EQ(1, MessageLogCountMatching(&db_, "a@x", "b@x", "\x8F\x88\xFB\x90"));
    EXPECT_EQ(1, MessageLogCountMatching(&db_, "a@x", "b@x", "ok"));
}

// A file as earlier builds left it: rows without text beside rows with it.
// They are filled from their bodies and then found, by their ASCII words and
// their other characters alike; rows with text are left as they are.
TEST_F(MessageLogText, RowsStoredWithoutTextAreFilledAndFound)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(folder_.file("messagelog.db").c_str(), &raw));
    for (const char* sql :
         {"create table messagelog(tfrom varchar(128),tfrom_resource varchar(128),tto varchar(128),"
          "tto_resource varchar(128),tsessionid varchar(64),ttime INTEGER,txml text,tbody text,tbodytype int,"
          "ttype varchar(32))",
          "CREATE INDEX i1 ON messagelog(tfrom,tto)",
          "INSERT INTO messagelog(tfrom,tto,ttime,txml,tbody,tbodytype) VALUES('a@x','b@x',1,NULL,"
          "CAST(X'7B5C72746631207072696365203580207265706F72747D' AS TEXT),1)", // {\rtf1 price 5\x80 report}
          "INSERT INTO messagelog(tfrom,tto,ttime,txml,tbody,tbodytype) VALUES('b@x','a@x',2,'kept','{\\rtf1 x}',1)",
          "INSERT INTO messagelog(tfrom,tto,ttime,txml,tbody,tbodytype) VALUES('b@x','a@x',3,NULL,"
          "CAST(X'706C61696E2088' AS TEXT),0)", // plain, and a lead byte without its trail
          "INSERT INTO messagelog(tfrom,tto,ttime,txml,tbody,tbodytype) VALUES('a@x','b@x',4,NULL,NULL,1)"})
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, sql, nullptr, nullptr, nullptr)) << sql;
    sqlite3_close(raw);
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    EXPECT_EQ(0, MessageLogCountMatching(&db_, "a@x", "b@x", "report"));

    EXPECT_EQ(3, MessageLogFillMissingText(&db_, TestTextOf));
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ("rtf:price 5\xE2\x82\xAC report", texts[0]);
    EXPECT_EQ("kept", texts[1]);
    EXPECT_EQ(0u, texts[2].find("plain ")) << texts[2];
    EXPECT_EQ("", texts[3]);
    EXPECT_EQ(1, MessageLogCountMatching(&db_, "a@x", "b@x", "report"));
    EXPECT_EQ(1, MessageLogCountMatching(&db_, "a@x", "b@x", "5\x80"));
    EXPECT_EQ(1, MessageLogCountMatching(&db_, "a@x", "b@x", "plain"));
    EXPECT_EQ(0, MessageLogFillMissingText(&db_, TestTextOf));

    // The file keeps its schema: a plain reader sees the same table.
    std::vector<std::string> schema = Texts("SELECT sql FROM sqlite_master WHERE name='messagelog'");
    ASSERT_EQ(1u, schema.size());
    EXPECT_NE(std::string::npos, schema[0].find("txml text,tbody text,tbodytype int"));
}

TEST_F(MessageLogText, FillWithoutDatabaseOrMakerFails)
{
    EXPECT_EQ(-1, MessageLogFillMissingText(&db_, TestTextOf));
    ASSERT_EQ(0, MessageLogOpen(folder_.path().c_str(), &db_));
    EXPECT_EQ(-1, MessageLogFillMissingText(&db_, nullptr));
    EXPECT_EQ(-1, MessageLogFillMissingText(nullptr, TestTextOf));
}
} // namespace
