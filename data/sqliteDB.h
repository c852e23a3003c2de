#pragma once
// The game's one persistent store: typed values by string key in an encrypted SQLite database.
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class sqliteDB {
public:
    // Created on first use over "UserData.db" in the writable directory.
    static sqliteDB* Share();
    static bool Create(const std::string& path);
    // The path of a store held in memory (SQLite's own name for it): made fresh, without a key, it keeps
    // nothing on disk and is gone when destroyed. A game whose progress nobody keeps (a lab run) plays on it.
    static const char kInMemory[];
    static void Destroy();

    std::string getStringForKey(const char* key, const std::string& defaultValue = std::string());
    int32_t getIntegerForKey(const char* key, int32_t defaultValue = 0);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    bool getBoolForKey(const char* key, bool defaultValue = false);

    void setStringForKey(const char* key, const std::string& value);
    void setIntegerForKey(const char* key, int32_t value);
    void setDoubleForKey(const char* key, double value);
    void setBoolForKey(const char* key, bool value);

    // Whether the key has a row, and taking the row away (nothing when it has none).
    bool hasKey(const char* key);
    void removeKey(const char* key);

    // Groups the sets in between into one atomic commit. Commit writes nothing if any set inside failed (the
    // whole group is rolled back), so a group is either stored whole or not at all. A read group (forWrite
    // false) takes one shared lock for many gets.
    bool beginTransaction(bool forWrite = true);
    bool commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return transactionOpen; }

    // The text a double is stored as: six significant digits, fixed or exponent, whichever is shorter.
    static std::string FormatDouble(double value);

    // How long a statement waits for a lock another process (another copy of the game) holds.
    static constexpr int kBusyTimeoutMs = 5000;
    void setBusyTimeout(int milliseconds);
    // Reads that failed with an error (a lock held too long, a damaged page); a key that is not there is no
    // failure. Whoever must know that what it read is whole compares this before and after.
    unsigned long failedReads() const { return m_failedReads; }

    const std::string& path() const { return m_path; }

    sqlite3* db = nullptr;
    bool ready = false;

private:
    explicit sqliteDB(const std::string& path);
    ~sqliteDB();
    sqliteDB(const sqliteDB&) = delete;
    sqliteDB& operator=(const sqliteDB&) = delete;

    bool ReadValue(const char* key, std::string& out);
    void WriteValue(const char* key, const std::string& value);
    bool RunPair(sqlite3_stmt* stmt, const char* key, const std::string& value);
    bool Exec(const char* sql);
    bool HasOwnSchema();
    void Migrate();
    // Progress that cannot be saved is said on stderr, once until a save works again: what failed, where and why.
    void SayNotSaved(const std::string& what, const std::string& why);
    void Committed(bool ok, const std::string& what);

    sqlite3_stmt* selectStmt = nullptr;
    sqlite3_stmt* updateStmt = nullptr;
    sqlite3_stmt* replaceStmt = nullptr;
    bool transactionOpen = false;
    bool transactionFailed = false;
    bool transactionForWrite = false;
    bool m_toldNotSaved = false;
    std::string m_lastError; // SQLite's words for the last statement that failed
    std::string m_failedKey; // the first key of the open group that could not be written
    unsigned long m_failedReads = 0;
    std::string m_path;
};
