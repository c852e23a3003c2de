#include "data/sqliteDB.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1 // declares sqlite3_key
#endif
#include <sqlite3.h>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#ifndef PLUMTARN_DB_PASSWORD
#error "PLUMTARN_DB_PASSWORD must be set by the build"
#endif

namespace {

sqliteDB* g_store = nullptr;

const char kPassword[] = PLUMTARN_DB_PASSWORD;
static_assert(sizeof kPassword - 1 == 11, "the store's password has 11 characters");

const char kCreateTable[] = "create table valDB (val_name text primary key not null, val text not null)";
const char kHasTable[] = "select count(type) from sqlite_master where type='table' and name='valDB'";
const char kSelect[] = "select val from valDB where val_name = ?1";
const char kUpdate[] = "update valDB set val = ?2 where val_name = ?1";
const char kReplace[] = "insert or replace into valDB (val_name, val) values (?1, ?2)";
const char kDelete[] = "delete from valDB where val_name = ?1";

// A table made by another version (other columns, other constraints) is rebuilt as this version makes it, its
// keys and values copied over, so that no column of its own refuses the keys this version writes.
const char kMigrate[] = "create table valDB_migrated (val_name text primary key not null, val text not null);"
                        "insert or replace into valDB_migrated (val_name, val) select val_name, val from valDB "
                        "where val_name is not null and val is not null order by rowid;"
                        "drop table valDB;"
                        "alter table valDB_migrated rename to valDB";

} // namespace

const char sqliteDB::kInMemory[] = ":memory:";

sqliteDB* sqliteDB::Share() {
    if (!g_store) {
        eng::FileUtils* files = eng::FileUtils::getInstance();
        const std::string folder = files->getWritablePath(), problem = files->writablePathProblem();
        if (problem.empty()) {
            Create(folder + "UserData.db");
        } else {
            // Nothing opened: the game plays on fresh progress that goes with it.
            g_store = new sqliteDB(std::string());
            g_store->SayNotSaved(problem, "wins are kept until the game ends");
        }
    }
    return g_store;
}

bool sqliteDB::Create(const std::string& path) {
    if (!g_store) g_store = new sqliteDB(path);
    return true;
}

void sqliteDB::Destroy() {
    delete g_store;
    g_store = nullptr;
}

sqliteDB::sqliteDB(const std::string& path) : m_path(path) {
    if (path.empty()) return;
    // The player's file, readable by the player alone; SQLite gives its journal the same mode.
    if (path != kInMemory) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            eng::FileUtils::keepToOwner(fd);
            ::close(fd);
        }
    }
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        SayNotSaved(std::string("cannot open ") + path, db ? sqlite3_errmsg(db) : "out of memory");
        // A handle comes back even when opening fails; it holds nothing worth keeping.
        sqlite3_close(db);
        db = nullptr;
        return;
    }
    // A store in memory never reaches a disk: it has nothing to hide and no key.
    if (path != kInMemory) {
        sqlite3_key(db, kPassword, 11);
        // Another copy of the game may be in the middle of a commit: its lock is waited for, not taken as failure.
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Must precede the first statement that reads a page, or the default cipher would be used.
        Exec("PRAGMA cipher = 'aes-128-cbc'");
    }

    // The first real read: with another password or a damaged file it fails. The store then stays not ready,
    // so nothing is ever written over a file it cannot read.
    sqlite3_stmt* check = nullptr;
    bool checked = false;
    bool present = false;
    if (sqlite3_prepare_v2(db, kHasTable, -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW) {
        const unsigned char* count = sqlite3_column_text(check, 0);
        checked = true;
        present = count && count[0] != '0';
    }
    sqlite3_finalize(check);
    if (!checked) {
        SayNotSaved("cannot read " + path + "; it is left as it is", sqlite3_errmsg(db));
        return;
    }
    if (!present) Exec(kCreateTable);
    else if (!HasOwnSchema()) Migrate();

    if (sqlite3_prepare_v2(db, kSelect, -1, &selectStmt, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kUpdate, -1, &updateStmt, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kReplace, -1, &replaceStmt, nullptr) != SQLITE_OK) {
        // The table could not be made (read-only file or folder, full disk).
        SayNotSaved("cannot make the value table in " + path, sqlite3_errmsg(db));
        return;
    }
    ready = true;
}

sqliteDB::~sqliteDB() {
    if (transactionOpen) rollbackTransaction();
    sqlite3_finalize(selectStmt);
    sqlite3_finalize(updateStmt);
    sqlite3_finalize(replaceStmt);
    if (db) sqlite3_close(db);
}

void sqliteDB::setBusyTimeout(int milliseconds) {
    if (db) sqlite3_busy_timeout(db, milliseconds);
}

bool sqliteDB::Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    m_lastError = sqlite3_errmsg(db);
    return false;
}

void sqliteDB::SayNotSaved(const std::string& what, const std::string& why) {
    if (m_toldNotSaved) return;
    m_toldNotSaved = true;
    eng::log("%s: progress is not saved: %s (%s)", eng::Application::identity().folder.c_str(), what.c_str(),
             why.c_str());
}

// The table as this version makes it (SQLite keeps the statement that made it): the two columns and nothing else,
// no other column, check or key of another version's that could refuse a row.
bool sqliteDB::HasOwnSchema() {
    sqlite3_stmt* made = nullptr;
    bool own = true; // nothing known of it: left as it is
    if (sqlite3_prepare_v2(db, "select sql from sqlite_master where type = 'table' and name = 'valDB'", -1, &made,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(made) == SQLITE_ROW) {
        const unsigned char* sql = sqlite3_column_text(made, 0);
        own = sql && strcasecmp(reinterpret_cast<const char*>(sql), kCreateTable) == 0;
    }
    sqlite3_finalize(made);
    return own;
}

void sqliteDB::Migrate() {
    if (Exec("BEGIN IMMEDIATE") && Exec(kMigrate) && Exec("COMMIT")) return;
    const std::string why = m_lastError;
    if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
    // Kept as it is: what it holds is still read, and each save says why it is refused.
    eng::log("%s: cannot bring the value table of %s to this version's form (%s)",
             eng::Application::identity().folder.c_str(), m_path.c_str(), why.c_str());
}

bool sqliteDB::ReadValue(const char* key, std::string& out) {
    if (!ready || !key) return false;
    sqlite3_bind_text(selectStmt, 1, key, -1, SQLITE_STATIC);
    bool found = false;
    const int rc = sqlite3_step(selectStmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(selectStmt, 0);
        int bytes = sqlite3_column_bytes(selectStmt, 0);
        out.assign(text ? reinterpret_cast<const char*>(text) : "", text ? static_cast<size_t>(bytes) : 0);
        found = true;
    } else if (rc != SQLITE_DONE) {
        if (m_failedReads++ == 0)
            eng::debugLog("sqliteDB: cannot read %s from %s (%s)", key, m_path.c_str(), sqlite3_errmsg(db));
    }
    sqlite3_reset(selectStmt);
    sqlite3_clear_bindings(selectStmt);
    return found;
}

// Insert or replace, done as an update in place when the key exists: a replace deletes the row and inserts it
// again under a new row id, which rewrites index and table pages; every written page costs an encryption (twice,
// with the journal), and that, not the sync, is what a whole save spends its time on.
void sqliteDB::WriteValue(const char* key, const std::string& value) {
    if (!ready || !key) return;
    bool ok = RunPair(updateStmt, key, value);
    if (ok && sqlite3_changes(db) == 0) ok = RunPair(replaceStmt, key, value);
    if (!ok && transactionOpen && !transactionFailed) m_failedKey = key;
    if (!ok) transactionFailed = true;
    // A set on its own is its own commit.
    if (!transactionOpen) Committed(ok, std::string("cannot write ") + key + " to " + m_path);
}

void sqliteDB::Committed(bool ok, const std::string& what) {
    if (ok) m_toldNotSaved = false; // saving works again: a later failure is said again
    else SayNotSaved(what, m_lastError + "; the next save tries again");
}

bool sqliteDB::RunPair(sqlite3_stmt* stmt, const char* key, const std::string& value) {
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) m_lastError = sqlite3_errmsg(db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

std::string sqliteDB::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string text;
    return ReadValue(key, text) ? text : defaultValue;
}

int32_t sqliteDB::getIntegerForKey(const char* key, int32_t defaultValue) {
    std::string text;
    if (!ReadValue(key, text) || text.empty()) return defaultValue;
    // A C integer literal: decimal, 0x hexadecimal or 0 octal; kept to its low 32 bits.
    long long v = std::strtoll(text.c_str(), nullptr, 0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

double sqliteDB::getDoubleForKey(const char* key, double defaultValue) {
    std::string text;
    if (!ReadValue(key, text) || text.empty()) return defaultValue;
    return std::strtod(text.c_str(), nullptr);
}

bool sqliteDB::getBoolForKey(const char* key, bool defaultValue) {
    std::string text;
    if (!ReadValue(key, text) || text.empty()) return defaultValue;
    return text == "1";
}

void sqliteDB::setStringForKey(const char* key, const std::string& value) { WriteValue(key, value); }

void sqliteDB::setIntegerForKey(const char* key, int32_t value) { WriteValue(key, std::to_string(value)); }

void sqliteDB::setDoubleForKey(const char* key, double value) { WriteValue(key, FormatDouble(value)); }

void sqliteDB::setBoolForKey(const char* key, bool value) { setIntegerForKey(key, value ? 1 : 0); }

bool sqliteDB::hasKey(const char* key) {
    std::string text;
    return ReadValue(key, text);
}

void sqliteDB::removeKey(const char* key) {
    if (!ready || !key) return;
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, kDelete, -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    if (!ok) transactionFailed = true;
}

std::string sqliteDB::FormatDouble(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic()); // a decimal point whatever the process locale
    out << value;
    return out.str();
}

bool sqliteDB::beginTransaction(bool forWrite) {
    if (!ready || transactionOpen) return false;
    // Immediate: the write lock is taken now, so no set inside can fail for want of it half-way.
    if (!Exec(forWrite ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED")) {
        if (forWrite) Committed(false, "cannot start a save in " + m_path);
        return false;
    }
    transactionOpen = true;
    transactionFailed = false;
    m_failedKey.clear();
    transactionForWrite = forWrite;
    return true;
}

bool sqliteDB::commitTransaction() {
    if (!transactionOpen) return false;
    if (transactionFailed) {
        const std::string what = "cannot write " + m_failedKey + " to " + m_path;
        rollbackTransaction();
        Committed(false, what);
        return false;
    }
    transactionOpen = false;
    bool ok = Exec("COMMIT");
    // A failed commit (full disk, I/O error) may leave the transaction open; end it so the file stays as it was.
    if (!ok && !sqlite3_get_autocommit(db)) {
        const std::string why = m_lastError;
        Exec("ROLLBACK");
        m_lastError = why;
    }
    if (transactionForWrite) Committed(ok, "cannot commit a save to " + m_path);
    return ok;
}

void sqliteDB::rollbackTransaction() {
    if (!transactionOpen) return;
    transactionOpen = false;
    transactionFailed = false;
    if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
}
