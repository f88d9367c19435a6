// The thin SQLite wrapper of the correlation store: the connection, statements
// run as text into a result of text values, statement templates and a
// transaction guard. Every failure is a vorq_qv::exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <qvcorrector.h>

struct sqlite3;

namespace vorq_qv {

class WriterQueue;

// The exception of the correlation store. Handlers read `message`, never
// what(). Thrown by value, caught by reference inside the operation that ran
// the statement; it never crosses the exported boundary.
class exception : public std::exception {
public:
    explicit exception(std::string text)
        : code(static_cast<int32_t>(QVErrorFailed)), message(std::move(text))
    {
    }

    int32_t code;         // always QVErrorFailed (0x80000000)
    std::string message;  // SQLite's error text, or the library's own
};

}  // namespace vorq_qv

// The outcome of one statement, every value as text: integers in decimal,
// NULL as the empty text. The column names come from the first row, so a
// statement without rows has neither rows nor column names.
struct SqliteResult {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// The first value of the first row; null when there is no row or the row has
// no column.
inline const std::string* FirstValue(const SqliteResult& result)
{
    if (result.rows.empty() || result.rows[0].empty())
        return nullptr;
    return &result.rows[0][0];
}

// Owns the one connection; the handle is null while no database is open.
class SqliteDatabase {
public:
    SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    // Closes the connection when one is open.
    ~SqliteDatabase();

    // Opens path read-write, creating the file when missing, in up to three
    // attempts: the path's bytes, the path converted to UTF-8 by AnsiToUtf8,
    // the path in UTF-16. An open connection waits up to busyTimeoutMs for a
    // lock that another connection holds. Without followLinks, a path that
    // names a symbolic link does not open. Returns QVSuccess, or
    // QVErrorFailed with the handle null.
    QVError Open(const std::string& path, int busyTimeoutMs = kBusyTimeoutMs,
                 bool followLinks = true);

    // Runs the SQL text (one or more statements) and collects every row.
    // Throws vorq_qv::exception with "data base is not opened." when no
    // connection is open, or with SQLite's error text when a statement fails;
    // std::bad_alloc when memory runs out, also while the rows are collected.
    SqliteResult Exec(std::string sql);

    sqlite3* Handle() const { return handle_; }
    int BusyTimeoutMs() const { return busyTimeoutMs_; }
    // The queue of the file's writers, found or made at the first call, once
    // the database file has its permissions. Null while no database is open, or
    // when the file was opened read-only or has no name (a temporary one).
    vorq_qv::WriterQueue* Writers();

    static constexpr int kBusyTimeoutMs = 5000;

private:
    sqlite3* handle_ = nullptr;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    std::unique_ptr<vorq_qv::WriterQueue> writers_;
    bool writersAsked_ = false;
};

// What Exec collects while SQLite runs a statement: the rows, and the
// exception that stopped the collection (memory that ran out), which Exec
// throws again once SQLite has returned.
struct ExecRows {
    SqliteResult result;
    std::exception_ptr failure;
};

// The row callback of Exec: rows is the ExecRows being filled. Returns 0 so
// that SQLite goes on; when a row cannot be stored, keeps the exception and
// returns 1, which aborts the statement.
int ExecRowCallback(void* rows, int columnCount, char** values, char** names);

// One value of a statement template. Its kind fixes the conversion it may
// take, so that no caller text can stand outside quotes:
//   %d, %ld  an integer of at most 32 bits (ids, device ids, revisions),
//            written as a signed 32-bit decimal: uint32_t 0xFFFFFFFF is -1;
//   %q       a std::string, inside single quotes in the template: written
//            with every single quote doubled (SQLite's own quoting);
//   %s       a const char*, a table name the library chooses: written as is.
// A text value holds its own copy, so a statement may outlive the strings it
// was built from.
class SqlValue {
public:
    enum class Kind { Integer, Text, Name };

    SqlValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
    SqlValue(const char* name) : kind_(Kind::Name), text_(name) {}
    template <class T, class = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
    SqlValue(T number) : kind_(Kind::Integer), number_(ToInt32(number))
    {
    }

    Kind kind() const { return kind_; }
    int32_t number() const { return number_; }
    const char* text() const { return text_.c_str(); }

private:
    template <class T>
    static int32_t ToInt32(T number)
    {
        static_assert(!std::is_same_v<T, bool>, "a statement takes no bool");
        static_assert(sizeof(T) <= 4, "statement numbers are at most 32 bits wide");
        return static_cast<int32_t>(number);
    }

    Kind kind_;
    int32_t number_ = 0;
    std::string text_;
};

// A statement template together with its values, joined from pieces, so that
// a condition written once serves every statement that needs it:
//   SqlStatement("SELECT id FROM t WHERE ") + key.Condition() + SqlStatement(";")
// The joined template is the text of the pieces one after the other, and its
// values are theirs in the same order. A piece's template is text the library
// writes itself (statement words, its own table and column names); caller
// texts enter only as values.
class SqlStatement {
public:
    template <class... Values>
    explicit SqlStatement(std::string format, Values&&... values)
        : format_(std::move(format)), values_{SqlValue(std::forward<Values>(values))...}
    {
    }

    SqlStatement& operator+=(SqlStatement tail)
    {
        format_ += tail.format_;
        values_.insert(values_.end(), std::make_move_iterator(tail.values_.begin()),
                       std::make_move_iterator(tail.values_.end()));
        return *this;
    }
    friend SqlStatement operator+(SqlStatement head, SqlStatement tail)
    {
        head += std::move(tail);
        return head;
    }

    const std::string& format() const { return format_; }
    const std::vector<SqlValue>& values() const { return values_; }

private:
    std::string format_;
    std::vector<SqlValue> values_;
};

// The size of the buffer a statement of textLength bytes is formatted into:
// the template's length plus 512, doubled while the text and its NUL do not
// fit, at most five times. 0 when even the sixth size is too small.
std::size_t StatementBufferSize(std::size_t templateLength, std::size_t textLength);

// The statement text of a template and its values (see SqlValue). Throws
// vorq_qv::exception when a conversion and its value do not match, or when the
// text does not fit the buffer of StatementBufferSize.
std::string FormatStatement(const char* format, const SqlValue* values, std::size_t count);

// Formats the template with its values and runs the statement on database;
// its exceptions pass through. Nothing runs when formatting fails.
SqliteResult ExecFormatValues(SqliteDatabase& database, const char* format, const SqlValue* values,
                              std::size_t count);

// Every statement of the correlation store runs through ExecFormat, e.g.
//   ExecFormat(db, "SELECT date FROM %s WHERE id = %ld;", "correlation", id);
//   ExecFormat(db, "... WHERE sensorSerial = '%q'", serial);  // std::string
template <class... Values>
SqliteResult ExecFormat(SqliteDatabase& database, const char* format, const Values&... values)
{
    if constexpr (sizeof...(Values) == 0) {
        return ExecFormatValues(database, format, nullptr, 0);
    } else {
        const SqlValue list[] = {SqlValue(values)...};
        return ExecFormatValues(database, format, list, sizeof...(Values));
    }
}

// The same for a statement joined from pieces.
inline SqliteResult ExecFormat(SqliteDatabase& database, const SqlStatement& statement)
{
    return ExecFormatValues(database, statement.format().c_str(), statement.values().data(),
                            statement.values().size());
}

// One write transaction: the constructor waits for the connection's turn in
// its WriterQueue, then runs "BEGIN IMMEDIATE" (taking the write lock at once);
// both waits together last up to the busy timeout, and a turn not had in time
// leaves SQLite's lock to decide. Commit runs "COMMIT", and the destructor
// runs "ROLLBACK" unless Commit succeeded; the turn ends with either. Both
// throw vorq_qv::exception on failure; after a failed Commit the destructor
// still rolls back. The rollback's own failure is ignored.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();

    void Commit();

private:
    void EndTurn();

    SqliteDatabase& database_;
    bool open_ = true;
    bool turn_ = false;
};
