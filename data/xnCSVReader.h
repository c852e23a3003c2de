#pragma once
// A delimited text table held in memory as rows of text cells, looked up by row number or key and by column
// number or name. It knows nothing about what the tables mean; Stage converts the cells it needs.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One data row.
struct xnCSV_DATA {
    std::vector<std::string> values; // cells in file order, padded to the table's column count
    int32_t row = 0;                 // position in the reader's row list, set when the row is accepted
};

class xnCSVReader {
public:
    enum XNCSV_TYPE : int32_t {
        XNCSV_TYPE_COMMA = 0,
        XNCSV_TYPE_TAB = 1,
        XNCSV_TYPE_TOKEN = 2,
    };

    xnCSVReader();
    virtual ~xnCSVReader();

    xnCSVReader(const xnCSVReader&) = delete;
    xnCSVReader& operator=(const xnCSVReader&) = delete;

    void SetType(XNCSV_TYPE t) { type = t; }
    XNCSV_TYPE GetType() const { return type; }

    // Whole file from the plain file system into a malloc'ed buffer (the caller frees it).
    static char* ReadFile(const char* path, int32_t& size);

    bool Create(const std::string& path);
    // Parses length bytes and appends the rows; line 1 and 2 replace the column count and the column names.
    bool Create(const char* data, int32_t length, const std::string& sourceName);

    bool NewAddValue(xnCSV_DATA* row);
    bool AddValue(const std::string& key, xnCSV_DATA* row);
    void NewGetValue(std::string& cell, int32_t separatorLength, xnCSV_DATA* row);

    std::string FindValue(const std::string& key, const std::string& columnName) const;
    xnCSV_DATA* FindValue(const std::string& key) const;
    std::string FindValue(int32_t rowNumber, const std::string& columnName) const;
    xnCSV_DATA* FindValue(int32_t rowNumber) const;
    // Column numbers start at 1: the key column is never returned.
    std::string FindValue(int32_t rowNumber, int32_t columnNumber) const;

    std::string GetColName(int32_t columnNumber) const;

    static bool SaveToFile(const std::string& path, const char* data, int32_t length);

    void Destroy();

    std::map<std::string, xnCSV_DATA*> keyIndex; // non-owning
    std::vector<xnCSV_DATA*> rows;               // owning, in acceptance order
    std::map<std::string, int32_t> columns;
    int32_t columnCount = 0;
    XNCSV_TYPE type = XNCSV_TYPE_COMMA;

private:
    void EndOfLine(xnCSV_DATA*& row, int32_t line);
    void PadAndOffer(xnCSV_DATA* row);
};
