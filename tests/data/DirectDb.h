#pragma once
// A second, independent connection to a store file, for looking at what is really on disk.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

#include <map>
#include <string>

class DirectDb {
public:
    // password null: a plain SQLite connection with no key at all. cipher null: the library's default cipher.
    DirectDb(const std::string& path, const char* password, const char* cipher = "aes-128-cbc") {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) return;
        if (password) {
            sqlite3_key(m_db, password, static_cast<int>(std::string(password).size()));
            if (cipher) exec(std::string("PRAGMA cipher = '") + cipher + "'");
        }
    }
    ~DirectDb() { sqlite3_close(m_db); }
    DirectDb(const DirectDb&) = delete;
    DirectDb& operator=(const DirectDb&) = delete;

    bool exec(const std::string& sql) {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // The first column of the first row, or fails.
    bool scalar(const std::string& sql, std::string& out) {
        sqlite3_stmt* stmt = nullptr;
        bool ok =
            sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW;
        if (ok) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(stmt);
        return ok;
    }

    // Every row of valDB; ok tells whether the table could be read.
    std::map<std::string, std::string> values(bool* ok = nullptr) {
        std::map<std::string, std::string> rows;
        sqlite3_stmt* stmt = nullptr;
        bool good = sqlite3_prepare_v2(m_db, "select val_name, val from valDB", -1, &stmt, nullptr) == SQLITE_OK;
        int rc = SQLITE_DONE;
        while (good && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            rows[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        }
        sqlite3_finalize(stmt);
        if (ok) *ok = good && rc == SQLITE_DONE;
        return rows;
    }

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
