/*
 * Wraps the SQLite C interface in a connection class and a prepared-statement class, and turns
 * every failure into orv::Error with SQLite's message. Database opens the file, tunes the
 * connection and registers the Jet-compatible like, the Russian collation and the search-index
 * functions. It then reads the schema, so a file that is not a database fails in the constructor.
 * A Statement prepared from it binds Value parameters, steps through rows and reads them back as
 * Value. It keeps the raw connection pointer, so it must be destroyed before its Database. Begin,
 * Commit, Rollback and Savepoint only issue the matching SQL commands through Exec.
 */
#include "db/database.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

#include "db/jet_like.h"
#include "db/russian_collation.h"
#include "db/search_index.h"
#include "db/sqlite_errors.h"
#include "util/error.h"
#include "util/message_text.h"

namespace orv {

// With no connection there is no SQLite message to read, so fixed text is used. An empty context
// gives the bare message; otherwise the result is "context: message".
void ThrowSqlite(sqlite3* db, const std::string& context) {
    std::string msg = db ? SqliteErrorText(sqlite3_extended_errcode(db), sqlite3_errmsg(db))
                         : "нет соединения с базой данных";
    throw Error(context.empty() ? msg : context + ": " + msg);
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db), sql_(sql) {
    const char* tail = nullptr;
    // Passing the byte length spares SQLite a scan for the terminator. tail comes back pointing
    // just past the first statement, which the loop below inspects.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail) !=
        SQLITE_OK) {
        ThrowSqlite(db, "Ошибка в запросе «" + CutForMessage(sql) + "»");
    }
    // A second statement would never run: the text is refused rather than cut. Only spaces,
    // comments and semicolons may follow the first.
    const char* end = sql.c_str() + sql.size();
    // Each remaining piece is prepared in turn. A piece that is only spaces, comments or
    // semicolons yields a null statement. Example: "select 1; -- note" ends with next null and
    // tail at the end, so it is accepted; "select 1; select 2" yields a non-null next and is
    // refused.
    while (tail != nullptr && tail < end) {
        sqlite3_stmt* next = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &tail);
        // next is finalized before the test so that a refused second statement does not leak;
        // finalizing null does nothing.
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next != nullptr) {
            // A throwing constructor runs no destructor, so the first statement must be finalized
            // here.
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw Error("Запрос из нескольких команд SQL не выполняется: «" + CutForMessage(sql) +
                        "»");
        }
    }
}

// The source is left with a null statement, so its destructor finalizes nothing and the handle has
// one owner.
Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_), sql_(std::move(o.sql_)) {
    o.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        // The statement held so far is released before another is taken over; the self-check keeps
        // it from finalizing its own handle.
        sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        sql_ = std::move(o.sql_);
        o.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::Bind(int index, const Value& v) {
    int rc = SQLITE_OK;
    if (IsNull(v)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (auto* i = std::get_if<std::int64_t>(&v)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto* d = std::get_if<double>(&v)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (auto* s = std::get_if<std::string>(&v)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the Value may be destroyed as soon as
        // Bind returns. Parameter indexes start at 1.
        rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()),
                               SQLITE_TRANSIENT);
    } else if (auto* b = std::get_if<Blob>(&v)) {
        rc = sqlite3_bind_blob(stmt_, index, b->bytes.data(), static_cast<int>(b->bytes.size()),
                               SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        ThrowSqlite(db_, "");
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before the reset so the statement can be stepped again after the error.
    std::string msg = SqliteErrorText(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    throw Error(msg);
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
    // Clearing the bindings makes every parameter NULL on the next run unless it is bound again.
    sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

std::string Statement::ColumnName(int i) const {
    const char* n = sqlite3_column_name(stmt_, i);
    return n ? n : "";
}

// Reads the current row, so it is meaningful only after Step returned true. Each value keeps
// SQLite's storage class: an integer column gives int64_t and a NULL gives Null.
Value Statement::Column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, i);
        case SQLITE_TEXT: {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
            return std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
        }
        case SQLITE_BLOB: {
            auto* b = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            int n = sqlite3_column_bytes(stmt_, i);
            // A zero-length blob can come back as a null pointer; it becomes an empty Blob.
            return Blob{b ? std::string(b, static_cast<size_t>(n)) : std::string()};
        }
        default:
            return Null{};
    }
}

std::string Statement::ColumnText(int i) const {
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    // SQLite converts any type to text here. A NULL gives an empty string, so it cannot be told
    // from ''.
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
}

std::int64_t Statement::ColumnInt(int i) const {
    return sqlite3_column_int64(stmt_, i);
}

Database::Database(const std::string& path, Mode mode) : path_(path) {
    if (mode == Mode::OpenExisting) {
        std::error_code ec;
        // The error_code overload does not throw, so an unreadable path counts as missing. The
        // check exists so the message names the file.
        if (!std::filesystem::is_regular_file(path, ec)) {
            throw Error("Не найден файл базы данных «" + path + "»");
        }
    }
    // CreateNew adds only the create flag, so it also opens a file that already exists.
    int flags = SQLITE_OPEN_READWRITE | (mode == Mode::CreateNew ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string msg = db_ ? SqliteErrorText(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_))
                              : "недостаточно памяти";
        // SQLite can return a handle even when opening fails, so it is closed before throwing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("Не удалось открыть базу данных «" + path + "»: " + msg);
    }
    // Waits up to 5000 ms for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db_, 5000);
    // Reading the file through a memory map spares a copy of each page, and a larger cache
    // keeps the small indexes in memory. Every page a search touches in the map stays resident
    // in the process, though: a map of the whole file showed a search of a common word at the
    // size of what it read (1.5 GB at 300,000 preparations). A map of the file's first 192 MB
    // bounds that; pages beyond it are read through the cache.
    sqlite3_exec(db_, "pragma mmap_size = 201326592; pragma cache_size = -16384", nullptr, nullptr,
                 nullptr);
    sqlite3_extended_result_codes(db_, 1);
    // These functions belong to this connection only. Any query that uses like or the RU collation
    // needs them registered before it is prepared.
    RegisterJetLike(db_);
    RegisterRussianCollation(db_);
    RegisterSearchIndexFunctions(db_);
    // Touch the schema now, so that a file that is not a database fails here and not later.
    char* err = nullptr;
    if (sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, &err) !=
        SQLITE_OK) {
        std::string msg =
            SqliteErrorText(sqlite3_extended_errcode(db_), err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("Не удалось открыть базу данных «" + path + "»: " + msg);
    }
}

Database::~Database() {
    // close_v2 defers the real close while statements are still unfinalized.
    sqlite3_close_v2(db_);
}

// Unlike Prepare, sqlite3_exec runs every statement in the text, one after another.
void Database::Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg =
            SqliteErrorText(sqlite3_extended_errcode(db_), err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        throw Error(msg);
    }
}

Statement Database::Prepare(const std::string& sql) {
    return Statement(db_, sql);
}

std::int64_t Database::Changes() const {
    // The count covers only the latest insert, update or delete on this connection.
    return sqlite3_changes64(db_);
}

std::vector<std::string> Database::UserTables() {
    std::vector<std::string> names;
    // Under SQLite's own like, only % and _ are special and brackets match themselves. Here [_] is
    // a literal underscore because of the Jet-compatible like registered in the constructor.
    Statement st(db_,
                 "select name from sqlite_master where type='table' and name not like 'sqlite[_]%' "
                 "order by name");
    while (st.Step())
        names.push_back(st.ColumnText(0));
    return names;
}

std::vector<std::string> Database::TableColumns(const std::string& table) {
    std::vector<std::string> cols;
    // Binding the table name as a parameter avoids quoting it; an unknown table gives an empty
    // list.
    Statement st(db_, "select name from pragma_table_info(?)");
    st.Bind(1, table);
    while (st.Step())
        cols.push_back(st.ColumnText(0));
    return cols;
}

void Database::Begin() {
    // Takes the write lock at once, so that the busy time-out applies: a deferred transaction
    // that reads first and then writes fails at once when another connection writes.
    Exec("begin immediate");
}
void Database::Commit() {
    Exec("commit");
}
void Database::Rollback() {
    Exec("rollback");
}

Savepoint::Savepoint(Database& db, std::string name, std::string what)
    : db_(db), name_(std::move(name)), what_(std::move(what)) {
    // The name is placed into the SQL as it stands, so it must be a valid identifier.
    db_.Exec("savepoint " + name_);
}

Savepoint::~Savepoint() {
    if (done_)
        return;
    try {
        // "rollback to" undoes the changes but leaves the savepoint open; the release then removes
        // it. Errors are only logged because this can run during stack unwinding.
        db_.Exec("rollback to " + name_);
        db_.Exec("release " + name_);
    } catch (...) {
        LogCaught("db", "откат изменения " + what_);
    }
}

void Savepoint::Release() {
    // If the release throws, done_ stays false and the destructor still rolls back.
    db_.Exec("release " + name_);
    done_ = true;
}

}  // namespace orv
