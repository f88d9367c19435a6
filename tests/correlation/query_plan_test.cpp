// The statements the store runs: each is served by an index or the row id,
// so that none reads a whole table and its cost does not grow with the rows;
// and a dated add looks its latest record up once.
#include "sql_recorder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "correlation/correlation_database.h"

namespace {

// The SCAN lines of the query plan of sql on database that read a whole
// table of the store (or all of an index of it). EXPLAIN QUERY PLAN says
// "SEARCH table USING ..." for a look-up and "SCAN table ..." for a full
// pass.
std::vector<std::string> FullScans(SqliteDatabase& database, const std::string& sql)
{
    static const std::set<std::string> kTables = {"correlation", "correlation_latest", "emulation",
                                                  "emulation_latest"};
    std::vector<std::string> scans;
    for (const auto& row : database.Exec("EXPLAIN QUERY PLAN " + sql).rows) {
        std::istringstream words(row.back());
        std::string verb, table;
        words >> verb >> table;
        if (verb == "SCAN" && kTables.count(table) != 0)
            scans.push_back(row.back());
    }
    return scans;
}

// The lines of the query plan of sql on database that sort its rows: a sort
// reads every row that the search finds before the first comes out.
std::vector<std::string> Sorts(SqliteDatabase& database, const std::string& sql)
{
    std::vector<std::string> sorts;
    for (const auto& row : database.Exec("EXPLAIN QUERY PLAN " + sql).rows)
        if (row.back().find("TEMP B-TREE") != std::string::npos)
            sorts.push_back(row.back());
    return sorts;
}

// Each operation of the store run once on typical values, adds twice so that
// both the insert and the update of a pointer row run, with every statement
// recorded, the creation of the tables included.
class QueryPlanTest : public testing::Test {
protected:
    void SetUp() override
    {
        {
            CorrelationDatabase database(folder.File("qvcorrelation_data"));
            recorder.StopAttaching();
            RunEveryOperation(database);
        }
        for (const std::string& sql : recorder.statements)
            distinct.insert(sql);
    }

    static void RunEveryOperation(CorrelationDatabase& database)
    {
        // Dated after now, so that the dated adds after an undated one pass.
        const CorrelationKey key{QVDeviceID(5), "S1", QVDeviceID(1), "R1", "Monitor", "M1"};
        const Pelta_Date first{2100, 3, 7, 9, 5};
        const Pelta_Date second{2100, 3, 7, 9, 6};
        const Pelta_Date third{2100, 3, 7, 9, 7};
        const QVPeltaCorrelationDataEx pelta{};
        const QVOrvixCorrelationData orvix{};
        const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        uint32_t id = 0, emulationID = 0, found = 0;
        Pelta_Date date{};
        QVPeltaCorrelationDataEx peltaRead;
        QVOrvixCorrelationData orvixRead;
        QVCorrelationInfo info;
        QVCorrelationMatrixInfo matrixInfo;
        double matrixRead[9];

        ASSERT_TRUE(database.AddCorrelation(key, 1, "d", &first, &id));
        ASSERT_TRUE(database.AddCorrelation(key, 1, "d", nullptr, &id));
        ASSERT_TRUE(database.AddPeltaCorrelation(key, 1, pelta, &second, &id));
        ASSERT_TRUE(database.AddPeltaCorrelation(key, 1, pelta, &third, &id));
        ASSERT_TRUE(database.AddOrvixCorrelation(key, 1, orvix, nullptr, &found));
        EXPECT_TRUE(database.GetPeltaCorrelation(id, &peltaRead));
        EXPECT_TRUE(database.GetOrvixCorrelation(found, &orvixRead));
        EXPECT_TRUE(database.GetLatestCorrelationID(key, 1, &found));
        EXPECT_TRUE(database.GetCorrelationDate(id, &date));
        EXPECT_TRUE(database.IsNewerThanLatestCorrelation(key, 1, &third));
        EXPECT_FALSE(database.GetCorrelationIDs(key, &second).empty());
        EXPECT_FALSE(database
                         .FindCorrelationIDsByPeltaData(key.sensorID, key.sensorSerial,
                                                        key.monitorProduct, key.monitorSerial,
                                                        &pelta)
                         .empty());
        EXPECT_TRUE(database.GetCorrelationInfo(id, &info));
        EXPECT_TRUE(database.EnumCorrelationInfo(key.sensorID, key.sensorSerial, 0, &info, &found));
        ASSERT_TRUE(database.AddCorrelationMatrix(key, 1, 0, id, matrix, &first, &emulationID));
        ASSERT_TRUE(database.AddCorrelationMatrix(key, 1, 0, id, matrix, &second, &emulationID));
        ASSERT_TRUE(database.AddCorrelationMatrix(key, 1, 0, id, matrix, nullptr, &emulationID));
        EXPECT_TRUE(database.GetCorrelationMatrix(emulationID, matrixRead, &found));
        EXPECT_TRUE(database.GetEmulationDate(emulationID, &date));
        EXPECT_TRUE(
            database.GetLatestCorrelationMatrixID(CorrelationMatrixKey::Of(key, 1), &found));
        EXPECT_TRUE(database.EnumCorrelationMatrixInfo(key.sensorID, key.monitorProduct, 1, 0,
                                                       &matrixInfo, &found));
        EXPECT_TRUE(database.GetCorrelationMatrixInfo(emulationID, &matrixInfo));
    }

    TempFolder folder;
    SqlRecorder recorder;
    std::set<std::string> distinct;
};

TEST_F(QueryPlanTest, NoStatementReadsAWholeTable)
{
    SqliteDatabase look;
    ASSERT_EQ(look.Open(folder.File("qvcorrelation_data")), QVSuccess);
    // Selections, updates and inserts of every table; creation and the
    // transaction statements besides.
    EXPECT_GE(distinct.size(), 30u);
    for (const std::string& sql : distinct)
        EXPECT_EQ(FullScans(look, sql), std::vector<std::string>()) << sql;
}

// A key gains a record per measurement for years: the read-back of an add
// and the minute look-ups read the entries they need, not every row of their
// key. Only the look-up by Pelta data, which no index of the data text
// serves, reads the rows of its sensor and monitor.
TEST_F(QueryPlanTest, NoStatementSortsTheRowsOfItsKey)
{
    SqliteDatabase look;
    ASSERT_EQ(look.Open(folder.File("qvcorrelation_data")), QVSuccess);
    for (const std::string& sql : distinct) {
        if (sql.find(" AND data = ") != std::string::npos)
            continue;
        EXPECT_EQ(Sorts(look, sql), std::vector<std::string>()) << sql;
    }
}

TEST_F(QueryPlanTest, WithoutTheIndexesTheLookUpsReadWholeTables)
{
    // The same statements on a database that holds the five tables alone.
    SqliteDatabase bare;
    ASSERT_EQ(bare.Open(folder.File("tables_only")), QVSuccess);
    for (const std::string& sql : distinct)
        if (sql.rfind("CREATE TABLE", 0) == 0)
            bare.Exec(sql);
    std::set<std::string> scanned;
    for (const std::string& sql : distinct)
        for (const std::string& scan : FullScans(bare, sql)) {
            std::istringstream words(scan);
            std::string verb, table;
            words >> verb >> table;
            scanned.insert(table);
        }
    EXPECT_EQ(scanned, (std::set<std::string>{"correlation", "correlation_latest", "emulation",
                                              "emulation_latest"}));
}

TEST_F(QueryPlanTest, DatedAddsReadTheLatestPointerAndItsDateOnce)
{
    // Each add is one transaction: BEGIN, the insert, the read-back of its
    // id, the look-up and the insert or update of its pointer row, COMMIT. A
    // dated one adds the look-up of the pointer row with its revision and,
    // when there is one, of the date of the row it names: once each.
    std::vector<std::vector<std::string>> transactions;
    bool open = false;
    for (const std::string& sql : recorder.statements) {
        if (sql == "BEGIN IMMEDIATE;")
            transactions.emplace_back();
        if (sql == "BEGIN IMMEDIATE;" || open)
            transactions.back().push_back(sql);
        open = (open || sql == "BEGIN IMMEDIATE;") && sql != "COMMIT;";
    }
    int adds = 0, datedAdds = 0, dates = 0;
    for (const auto& transaction : transactions) {
        if (transaction[1].rfind("CREATE", 0) == 0)
            continue;
        int pointers = 0, named = 0;
        bool dated = false;
        for (const std::string& sql : transaction) {
            dated = dated || (sql.rfind("INSERT INTO ", 0) == 0 &&
                              sql.find("datetime('2100-") != std::string::npos);
            named += sql.rfind("SELECT date FROM ", 0) == 0;
            pointers += sql.rfind("SELECT correlationID FROM correlation_latest ", 0) == 0 ||
                        sql.rfind("SELECT emulationID FROM emulation_latest ", 0) == 0;
        }
        EXPECT_EQ(pointers, dated ? 1 : 0) << transaction[1];
        EXPECT_LE(named, pointers) << transaction[1];
        EXPECT_EQ(transaction.size(), 6u + pointers + named) << transaction[1];
        ++adds;
        datedAdds += dated;
        dates += named;
    }
    EXPECT_EQ(adds, 8);
    EXPECT_EQ(datedAdds, 5);
    // The first dated add of each kind finds no pointer row.
    EXPECT_EQ(dates, 3);
}

}  // namespace
