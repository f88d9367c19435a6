/*
 * Runs SqliteDatabase against real files in a temporary folder and checks the text layer that
 * builds its statements. The fixture opens a new database with one table t, and most tests write
 * rows through Exec or ExecFormat and read them back as text. Template checking, number formatting
 * and buffer sizes are tested as plain functions without a database. Opening reports failure by a
 * return code, while everything after it throws vorq_qv::exception. The last tests cover
 * transactions, which roll back unless committed and compete for SQLite's lock.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "temp_folder.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "correlation/sqlite_database.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

class SqliteDatabaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test body be skipped, so no test runs on a closed
        // database.
        ASSERT_EQ(database.Open(folder.File("test.db")), QVSuccess);
        // A NULL id takes the next free number, so rows count up from 1. v has no declared type
        // and keeps values as they are given, while n turns numeric text into integers.
        database.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, v);");
    }

    // The message of the exception that body throws, or "(none)".
    template <class Body>
    static std::string MessageOf(Body body)
    {
        // Other exception types pass through and fail the test. The code is checked here as well,
        // so each use of this helper also covers it.
        try {
            body();
        } catch (const vorq_qv::exception& e) {
            EXPECT_EQ(e.code, static_cast<int32_t>(QVErrorFailed));
            return e.message;
        }
        return "(none)";
    }

    int64_t RowCount() { return std::stoll(database.Exec("SELECT count(*) FROM t;").rows[0][0]); }

    // Members are destroyed in reverse order, so the database goes before the folder that holds
    // its file.
    TempFolder folder;
    SqliteDatabase database;
};

TEST_F(SqliteDatabaseTest, NoRowsGiveNoColumnNamesEither)
{
    // Code that looks up a column by its name must expect an empty list when a query matches
    // nothing.
    const SqliteResult result = database.Exec("SELECT id, v FROM t;");
    EXPECT_TRUE(result.columns.empty());
    EXPECT_TRUE(result.rows.empty());
}

TEST_F(SqliteDatabaseTest, ValuesReadAsTextNullAsEmpty)
{
    // A quoted number written into an INTEGER column is stored, and read, as
    // an integer.
    database.Exec(
        "INSERT INTO t VALUES (NULL, '42', NULL), (NULL, -7, ''), (NULL, 2147483648, 1.5);");
    // NULL and the empty text both read as "", as rows 1 and 2 show. 2147483648 is one more than a
    // signed 32-bit integer holds, so reading does not narrow integers to that size.
    const SqliteResult result = database.Exec("SELECT id, n, v FROM t;");
    EXPECT_EQ(result.columns, (std::vector<std::string>{"id", "n", "v"}));
    EXPECT_EQ(result.rows, (Rows{{"1", "42", ""}, {"2", "-7", ""}, {"3", "2147483648", "1.5"}}));
    EXPECT_EQ(database.Exec("SELECT typeof(n) FROM t WHERE id = 1;").rows, (Rows{{"integer"}}));
}

TEST_F(SqliteDatabaseTest, SqlErrorsThrowSqlitesMessage)
{
    EXPECT_EQ(MessageOf([&] { database.Exec("SELECT missing FROM t;"); }),
              "no such column: missing");
}

TEST(SqliteDatabase, ClosedDatabaseThrowsWithoutTouchingSqlite)
{
    SqliteDatabase closed;
    EXPECT_EQ(closed.Handle(), nullptr);
    // The plus signs turn both lambdas into plain function pointers of one type, which the braced
    // list needs.
    for (const auto& run : {+[](SqliteDatabase& d) { d.Exec("SELECT 1;"); },
                            +[](SqliteDatabase& d) { ExecFormat(d, "SELECT %d;", 1); }}) {
        try {
            run(closed);
            ADD_FAILURE() << "no exception";
        } catch (const vorq_qv::exception& e) {
            EXPECT_EQ(e.message, "data base is not opened.");
        }
    }
}

TEST(SqliteDatabase, OpenFailureLeavesNoHandle)
{
    TempFolder folder;
    SqliteDatabase database;
    EXPECT_EQ(database.Open(folder.File("missing/test.db")), QVErrorFailed);
    EXPECT_EQ(database.Handle(), nullptr);
    // The same object is used again, so a failed open does not prevent another attempt.
    EXPECT_EQ(database.Open(folder.Path()), QVErrorFailed);  // a folder
    EXPECT_EQ(database.Handle(), nullptr);
}

TEST(SqliteDatabase, OpenTakesThePathsBytesEvenWhenNotUtf8)
{
    TempFolder folder;
    const std::string path = folder.File("\xff\xfe.db");
    {
        SqliteDatabase database;
        ASSERT_EQ(database.Open(path), QVSuccess);
        // SQLite may put off creating the file until it is first used, so a table is made before
        // the file is looked for.
        database.Exec("CREATE TABLE t (v);");
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// ---- Texts entering statements ----

struct TextCase {
    const char* id;
    std::string text;

    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.id; }
};

// Each text gets its own database through the fixture, so the row counts start from zero.
class QuotedTextTest : public SqliteDatabaseTest, public testing::WithParamInterface<TextCase> {};

TEST_P(QuotedTextTest, IsStoredAndMatchedExactly)
{
    const std::string& text = GetParam().text;
    ExecFormat(database, "INSERT INTO t VALUES (NULL, %d, '%q');", 1, text);
    // The second row differs by one added character, so a comparison that is cut short or too
    // loose would match two rows.
    ExecFormat(database, "INSERT INTO t VALUES (NULL, %d, '%q');", 2, text + "x");
    // The count also proves that the table is still there after a text that tries to drop it.
    EXPECT_EQ(RowCount(), 2);
    const SqliteResult match = ExecFormat(database, "SELECT n, v FROM t WHERE v = '%q';", text);
    ASSERT_EQ(match.rows.size(), 1u);
    EXPECT_EQ(match.rows[0][0], "1");
    EXPECT_EQ(match.rows[0][1], text);
}

// A quote is doubled on its way in, so it's becomes it''s in the statement. A percent sign inside
// a text is not read as a placeholder. The 8000 quotes grow to 16000 characters, more than the
// fifth buffer holds, so the long case needs the sixth.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedTextTest,
    testing::Values(TextCase{"empty", ""}, TextCase{"quote", "it's"}, TextCase{"quotes_only", "''"},
                    TextCase{"injection", "x'); DROP TABLE t; --"}, TextCase{"semicolon", "a;b"},
                    TextCase{"comment", "-- not a comment"}, TextCase{"percent", "100%q%d%s%"},
                    TextCase{"backslash", "C:\\db\\"},
                    TextCase{"not_utf8", "\xff\xc0\x80\xed\xa0\x80"},
                    TextCase{"utf8", "K\xc3\xa4lte \xf0\x9f\x8c\xa1"},
                    TextCase{"long", std::string(8000, '\'')}),
    CaseName());

TEST_F(SqliteDatabaseTest, HundredKilobyteTextRoundTripsThroughExec)
{
    // Exec has no length limit; ExecFormat keeps its buffer limit and refuses
    // such a statement without running it.
    std::string text(100 * 1024, 'a');
    // Every 97th character is replaced, going round the five special ones: places 0, 97, 194, 291
    // and 388 get a quote, a dash, the byte 0xff, a semicolon and a percent sign.
    for (std::size_t i = 0; i < text.size(); i += 97)
        text[i] = "';-%\xff"[i % 5];
    // The string is allocated by SQLite and has to be given back with sqlite3_free.
    char* quoted = sqlite3_mprintf("INSERT INTO t VALUES (NULL, 1, '%q');", text.c_str());
    database.Exec(quoted);
    sqlite3_free(quoted);
    EXPECT_EQ(database.Exec("SELECT v FROM t;").rows, (Rows{{text}}));

    // This template is 37 characters long, so its limit is (37 + 512) * 32 = 17568 bytes, far
    // below the 102400 of the text.
    EXPECT_EQ(
        MessageOf([&] { ExecFormat(database, "INSERT INTO t VALUES (NULL, 2, '%q');", text); }),
        "statement is too long.");
    EXPECT_EQ(RowCount(), 1);
}

// ---- Templates ----

TEST(FormatStatement, WritesNumbersAsSigned32BitDecimals)
{
    // An unsigned value above 2147483647 comes out negative, as 0xFFFFFFFF does with -1, while a
    // 16-bit value is widened first and stays 65535.
    const SqlValue values[] = {uint32_t{0xFFFFFFFF}, int32_t{-5}, uint16_t{65535}, "emulation"};
    EXPECT_EQ(FormatStatement("%ld %d %d %s", values, 4), "-1 -5 65535 emulation");
}

TEST(SqlStatement, JoinedPiecesFormatAsTheWholeTemplate)
{
    const std::string serial = "S'1";
    // Joining appends the values in the order of the pieces, which keeps each one in line with its
    // placeholder. Quotes are doubled only when the whole is formatted, so they are not doubled
    // twice.
    const SqlStatement joined = SqlStatement("SELECT id FROM t WHERE a = %d AND ", -1) +
                                SqlStatement("b = '%q'", serial) +
                                SqlStatement(" AND c = '%q';", std::string("made here"));
    EXPECT_EQ(joined.format(), "SELECT id FROM t WHERE a = %d AND b = '%q' AND c = '%q';");
    // The values outlive the strings they came from.
    EXPECT_EQ(
        FormatStatement(joined.format().c_str(), joined.values().data(), joined.values().size()),
        "SELECT id FROM t WHERE a = -1 AND b = 'S''1' AND c = 'made here';");
}

struct MismatchCase {
    const char* id;
    const char* format;
    std::vector<SqlValue> values;

    friend void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.id; }
};

class TemplateMismatchTest : public testing::TestWithParam<MismatchCase> {};

TEST_P(TemplateMismatchTest, ThrowsBeforeAnythingRuns)
{
    const auto& c = GetParam();
    EXPECT_THROW(FormatStatement(c.format, c.values.data(), c.values.size()), vorq_qv::exception);
}

// Being a std::string, this makes a text value, which %s refuses. A string literal makes a name,
// which %s takes and '%q' refuses, so caller text cannot enter a statement unquoted.
const std::string kCallerText = "caller";

INSTANTIATE_TEST_SUITE_P(Cases, TemplateMismatchTest,
                         testing::Values(MismatchCase{"text_unquoted", "%s", {kCallerText}},
                                         MismatchCase{"name_quoted", "'%q'", {"name"}},
                                         MismatchCase{"text_as_number", "%d", {kCallerText}},
                                         MismatchCase{"number_as_text", "'%q'", {1}},
                                         MismatchCase{"too_few", "%d %d", {1}},
                                         MismatchCase{"too_many", "%d", {1, 2}},
                                         MismatchCase{"unknown", "%x", {1}},
                                         MismatchCase{"trailing_percent", "%", {}}),
                         CaseName());

struct BufferCase {
    const char* id;
    std::size_t templateLength;
    std::size_t textLength;
    std::size_t size;

    friend void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.id; }
};

class StatementBufferSizeTest : public testing::TestWithParam<BufferCase> {};

TEST_P(StatementBufferSizeTest, DoublesAtMostFiveTimes)
{
    const auto& c = GetParam();
    EXPECT_EQ(StatementBufferSize(c.templateLength, c.textLength), c.size);
}

// The first buffer is the template length plus 512, here 552, and the text needs one byte more for
// its end: 551 characters fit, 552 call for 1104. Five doublings give 17664. A text that does not
// fit there gives 0, which means too long.
INSTANTIATE_TEST_SUITE_P(Cases, StatementBufferSizeTest,
                         testing::Values(BufferCase{"first_fits", 40, 551, 552},
                                         BufferCase{"first_full", 40, 552, 1104},
                                         BufferCase{"sixth_fits", 40, 552 * 32 - 1, 552 * 32},
                                         BufferCase{"sixth_full", 40, 552 * 32, 0},
                                         BufferCase{"empty_template", 0, 0, 512}),
                         CaseName());

TEST_F(SqliteDatabaseTest, ExecFormatRunsUpToTheSixthBuffer)
{
    // The statement is the template with %q replaced by the text.
    const char* format = "INSERT INTO t VALUES (NULL, 1, '%q');";
    const std::size_t limit = (std::strlen(format) + 512) * 32;
    // The two characters of %q are replaced, so 35 stay. A text of 17532 makes a statement of
    // 17567, which fits 17568 bytes with its end; one character more does not.
    const std::size_t fixed = std::strlen(format) - 2;
    ExecFormat(database, format, std::string(limit - 1 - fixed, 'a'));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_THROW(ExecFormat(database, format, std::string(limit - fixed, 'a')), vorq_qv::exception);
    EXPECT_EQ(RowCount(), 1);
}

// ---- Transactions ----

TEST_F(SqliteDatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        SqliteTransaction transaction(database);
        database.Exec("INSERT INTO t VALUES (NULL, 1, 'kept');");
        transaction.Commit();
    }
    {
        SqliteTransaction transaction(database);
        database.Exec("INSERT INTO t VALUES (NULL, 2, 'dropped');");
    }
    // The error leaves the block before Commit, and unwinding destroys the transaction, which
    // rolls back row 3 although its own insert had succeeded.
    try {
        SqliteTransaction transaction(database);
        database.Exec("INSERT INTO t VALUES (NULL, 3, 'dropped');");
        database.Exec("INSERT INTO nowhere VALUES (1);");
        transaction.Commit();
    } catch (const vorq_qv::exception&) {
    }
    EXPECT_EQ(database.Exec("SELECT v FROM t;").rows, (Rows{{"kept"}}));
    // No transaction is left open.
    EXPECT_NO_THROW(SqliteTransaction{database}.Commit());
}

// The other connection belongs to the same thread: it cannot wait for its
// turn, so SQLite's lock decides after the busy timeout.
TEST_F(SqliteDatabaseTest, TransactionWaitsForAnotherConnectionsLock)
{
    SqliteDatabase other;
    ASSERT_EQ(other.Open(folder.File("test.db"), 50), QVSuccess);
    SqliteTransaction holding(database);
    // The exception comes from the constructor, so the lock is taken when a transaction begins and
    // not at its first write.
    EXPECT_EQ(MessageOf([&] { SqliteTransaction waiting(other); }), "database is locked");
    holding.Commit();
    EXPECT_NO_THROW(SqliteTransaction(other).Commit());
}

}  // namespace
