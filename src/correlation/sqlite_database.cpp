#include "correlation/sqlite_database.h"

#include <chrono>
#include <cstring>
#include <memory>

#include <sqlite3.h>

#include "correlation/writer_queue.h"
#include "foundation/ansi_text.h"
#include "platform/text_encoding.h"

SqliteDatabase::SqliteDatabase() = default;

SqliteDatabase::~SqliteDatabase()
{
    if (handle_ != nullptr)
        sqlite3_close(handle_);
}

QVError SqliteDatabase::Open(const std::string& path, int busyTimeoutMs, bool followLinks)
{
    writers_.reset();
    writersAsked_ = false;
    if (handle_ != nullptr) {
        sqlite3_close(handle_);
        handle_ = nullptr;
    }
    // Each attempt's handle is closed before the next: SQLite hands one back
    // even when the open fails. A conversion that fails skips its attempt,
    // since SQLite would take the empty name for a private temporary database.
    const auto opened = [this](int code) {
        if (code == SQLITE_OK)
            return true;
        sqlite3_close(handle_);
        handle_ = nullptr;
        return false;
    };
    // Without following links the attempts open through sqlite3_open_v2,
    // which alone takes SQLITE_OPEN_NOFOLLOW; the UTF-16 attempt names the
    // same bytes as the UTF-8 one on this system, and is left out.
    const auto open = [&](const char* name) {
        return followLinks ? sqlite3_open(name, &handle_)
                           : sqlite3_open_v2(
                                 name, &handle_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
    };
    bool ok = opened(open(path.c_str()));
    if (!ok) {
        const std::string utf8 = AnsiToUtf8(path);
        ok = !utf8.empty() && opened(open(utf8.c_str()));
    }
    if (!ok && followLinks) {
        const auto wide = platform::NarrowToUtf16(path);
        ok = wide && !wide->empty() && opened(sqlite3_open16(wide->c_str(), &handle_));
    }
    if (!ok)
        return QVErrorFailed;
    // Another process sharing the file holds its lock for one add at most.
    busyTimeoutMs_ = busyTimeoutMs;
    sqlite3_busy_timeout(handle_, busyTimeoutMs_);
    return QVSuccess;
}

vorq_qv::WriterQueue* SqliteDatabase::Writers()
{
    if (!writersAsked_ && handle_ != nullptr && sqlite3_db_readonly(handle_, "main") == 0) {
        const char* file = sqlite3_db_filename(handle_, "main");
        if (file != nullptr && *file != '\0')
            writers_ = std::make_unique<vorq_qv::WriterQueue>(file);
    }
    writersAsked_ = true;
    return writers_.get();
}

SqliteResult SqliteDatabase::Exec(std::string sql)
{
    if (handle_ == nullptr)
        throw vorq_qv::exception("data base is not opened.");
    ExecRows rows;
    char* error = nullptr;
    const int code = sqlite3_exec(handle_, sql.c_str(), ExecRowCallback, &rows, &error);
    // Released on every way out, the copy of its text failing included.
    const std::unique_ptr<char, void (*)(void*)> errorText(error, sqlite3_free);
    if (code == SQLITE_OK)
        return std::move(rows.result);
    if (rows.failure)
        std::rethrow_exception(rows.failure);
    throw vorq_qv::exception(errorText != nullptr ? errorText.get() : "");
}

int ExecRowCallback(void* rows, int columnCount, char** values, char** names)
{
    // No exception may unwind through SQLite's C frames: one from storing the
    // row aborts the statement, and Exec throws it once SQLite has returned.
    auto& out = *static_cast<ExecRows*>(rows);
    try {
        if (out.result.columns.empty())
            out.result.columns.assign(names, names + columnCount);
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(columnCount));
        for (int i = 0; i < columnCount; ++i)
            row.emplace_back(values[i] != nullptr ? values[i] : "");
        out.result.rows.push_back(std::move(row));
        return 0;
    } catch (...) {
        out.failure = std::current_exception();
        return 1;
    }
}

std::size_t StatementBufferSize(std::size_t templateLength, std::size_t textLength)
{
    constexpr int kDoublings = 5;
    std::size_t size = templateLength + 512;
    for (int doubling = 0; doubling <= kDoublings; ++doubling, size *= 2)
        if (textLength < size)
            return size;
    return 0;
}

namespace {

// Appends one value for the conversion at format (just after its '%') and
// returns the conversion's length, throwing when the value does not fit it.
std::size_t AppendValue(sqlite3_str* text, const char* format, const SqlValue& value)
{
    const bool isLong = format[0] == 'l';
    const char conversion = format[isLong ? 1 : 0];
    using Kind = SqlValue::Kind;
    if (conversion == 'd' && value.kind() == Kind::Integer)
        sqlite3_str_appendf(text, "%d", static_cast<int>(value.number()));
    else if (conversion == 'q' && !isLong && value.kind() == Kind::Text)
        sqlite3_str_appendf(text, "%q", value.text());
    else if (conversion == 's' && !isLong && value.kind() == Kind::Name)
        sqlite3_str_appendall(text, value.text());
    else
        throw vorq_qv::exception("statement value does not match its template.");
    return isLong ? 2 : 1;
}

}  // namespace

std::string FormatStatement(const char* format, const SqlValue* values, std::size_t count)
{
    sqlite3_str* text = sqlite3_str_new(nullptr);
    std::size_t used = 0;
    try {
        for (const char* at = format; *at != '\0';) {
            const char* percent = std::strchr(at, '%');
            if (percent == nullptr) {
                sqlite3_str_appendall(text, at);
                break;
            }
            sqlite3_str_append(text, at, static_cast<int>(percent - at));
            if (used == count)
                throw vorq_qv::exception("statement template has more values than given.");
            at = percent + 1 + AppendValue(text, percent + 1, values[used++]);
        }
        if (used != count)
            throw vorq_qv::exception("statement template has fewer values than given.");
    } catch (...) {
        sqlite3_free(sqlite3_str_finish(text));
        throw;
    }
    const bool failed = sqlite3_str_errcode(text) != SQLITE_OK;
    const std::size_t length = static_cast<std::size_t>(sqlite3_str_length(text));
    // Released on every way out, the copy of the text failing included.
    const std::unique_ptr<char, void (*)(void*)> finished(sqlite3_str_finish(text), sqlite3_free);
    std::string statement = finished != nullptr ? finished.get() : "";
    if (failed)
        throw vorq_qv::exception("statement could not be formatted.");
    if (StatementBufferSize(std::strlen(format), length) == 0)
        throw vorq_qv::exception("statement is too long.");
    return statement;
}

SqliteResult ExecFormatValues(SqliteDatabase& database, const char* format, const SqlValue* values,
                              std::size_t count)
{
    return database.Exec(FormatStatement(format, values, count));
}

namespace {

// Runs "BEGIN IMMEDIATE", waiting for SQLite's lock until deadline at most;
// the connection's busy timeout is whole again afterwards.
void BeginImmediate(SqliteDatabase& database, vorq_qv::WriterQueue::Clock::time_point deadline)
{
    sqlite3* handle = database.Handle();
    if (handle == nullptr)
        database.Exec("BEGIN IMMEDIATE;");  // throws: no connection
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - vorq_qv::WriterQueue::Clock::now());
    sqlite3_busy_timeout(handle, static_cast<int>(left.count()));
    try {
        database.Exec("BEGIN IMMEDIATE;");
    } catch (...) {
        sqlite3_busy_timeout(handle, database.BusyTimeoutMs());
        throw;
    }
    sqlite3_busy_timeout(handle, database.BusyTimeoutMs());
}

}  // namespace

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database)
{
    // The turn and SQLite's lock share the busy timeout. A turn not had in
    // time leaves SQLite's lock to decide in what is left of it.
    const auto deadline =
        vorq_qv::WriterQueue::Clock::now() + std::chrono::milliseconds(database_.BusyTimeoutMs());
    turn_ = database_.Writers() != nullptr && database_.Writers()->Enter(deadline);
    try {
        BeginImmediate(database_, deadline);
    } catch (...) {
        EndTurn();
        throw;
    }
}

SqliteTransaction::~SqliteTransaction()
{
    if (open_) {
        try {
            database_.Exec("ROLLBACK;");
        } catch (...) {
            // Nothing to roll back when SQLite ended the transaction itself.
        }
    }
    EndTurn();
}

void SqliteTransaction::Commit()
{
    database_.Exec("COMMIT;");
    open_ = false;
    EndTurn();
}

void SqliteTransaction::EndTurn()
{
    if (turn_)
        database_.Writers()->Leave();
    turn_ = false;
}
