// What the SQLite connections of a test run: the text of each statement and
// the number of commits, recorded on every connection opened while the
// recorder attaches, the library's own included.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

// Attaches through an automatic extension, which SQLite calls for each
// connection it opens, until StopAttaching. Its hooks stay on the connections
// it attached to, so it must outlive them.
class SqlRecorder {
public:
    SqlRecorder()
    {
        Current() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Attach));
    }
    SqlRecorder(const SqlRecorder&) = delete;
    SqlRecorder& operator=(const SqlRecorder&) = delete;
    ~SqlRecorder() { StopAttaching(); }

    void StopAttaching()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Attach));
        if (Current() == this)
            Current() = nullptr;
    }

    // Statements as run, in order; those of trigger programs are left out.
    std::vector<std::string> statements;
    // Transactions that wrote and committed.
    int commits = 0;

private:
    static SqlRecorder*& Current()
    {
        static SqlRecorder* current = nullptr;
        return current;
    }

    static int Attach(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        SqlRecorder* recorder = Current();
        if (recorder == nullptr)
            return SQLITE_OK;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Traced, recorder);
        sqlite3_commit_hook(db, &Committed, recorder);
        return SQLITE_OK;
    }

    static int Traced(unsigned, void* context, void*, void* text)
    {
        const std::string sql = static_cast<const char*>(text);
        if (sql.rfind("--", 0) != 0)
            static_cast<SqlRecorder*>(context)->statements.push_back(sql);
        return 0;
    }

    static int Committed(void* context)
    {
        ++static_cast<SqlRecorder*>(context)->commits;
        return 0;  // go on with the commit
    }
};
