/*
 * Parses separator-delimited text into heap-allocated rows and answers lookups on them.
 * Create(path) loads the bytes through ReadFile and hands them to the parsing Create, which cuts
 * cells and passes each line that a line feed ends to EndOfLine; the first gives the column count,
 * the second the column names, later ones data rows. Data rows go through PadAndOffer, NewAddValue
 * and AddValue, which files them in rows and keyIndex under their first cell. SetType has to come
 * before Create, because the separator is picked once per parse.
 */
#include "data/xnCSVReader.h"

#include "engine/FileUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The separator bytes of a table type; unknown types read as commas.
const char* SeparatorOf(xnCSVReader::XNCSV_TYPE type, int32_t& length) {
    switch (type) {
    case xnCSVReader::XNCSV_TYPE_TAB: length = 1; return "\t";
    case xnCSVReader::XNCSV_TYPE_TOKEN: length = 5; return "{@_@}";
    default: length = 1; return ",";
    }
}

} // namespace

xnCSVReader::xnCSVReader() = default;

xnCSVReader::~xnCSVReader() { Destroy(); }

// A failed measurement, an empty file and one larger than INT32_MAX all end up as size 0, so no
// buffer is allocated and the result is null.
char* xnCSVReader::ReadFile(const char* path, int32_t& size) {
    size = 0;
    if (!path || !eng::FileUtils::isRegularFile(path)) return nullptr;
    FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    long measured = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) measured = std::ftell(f);
    if (measured < 0 || measured > INT32_MAX) measured = 0;
    size = static_cast<int32_t>(measured);
    char* buffer = nullptr;
    if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) buffer = static_cast<char*>(std::malloc(size));
    if (buffer) {
        size_t got = std::fread(buffer, 1, static_cast<size_t>(size), f);
        // A short read shrinks size to the bytes that arrived, so the parser never sees the
        // unfilled tail of the buffer.
        size = static_cast<int32_t>(got);
        if (got == 0) {
            std::free(buffer);
            buffer = nullptr;
        }
    }
    std::fclose(f);
    return buffer;
}

// The cells are copies of the bytes, so the buffer can be freed as soon as parsing returns. An
// empty file counts as a failure here, since ReadFile gives null for it.
bool xnCSVReader::Create(const std::string& path) {
    if (path.empty()) return false;
    int32_t size = 0;
    char* data = ReadFile(path.c_str(), size);
    if (!data) return false;
    bool ok = Create(data, size, path);
    std::free(data);
    return ok;
}

// Short rows are filled with empty cells; longer ones keep their extra cells. The row may already
// be deleted when this returns, so the caller must not touch it again.
void xnCSVReader::PadAndOffer(xnCSV_DATA* row) {
    if (static_cast<int32_t>(row->values.size()) < columnCount) row->values.resize(columnCount);
    NewAddValue(row);
}

// Consumes the row in every branch, by deleting it or passing it on, and leaves a fresh one in the
// caller's pointer for the next line.
void xnCSVReader::EndOfLine(xnCSV_DATA*& row, int32_t line) {
    if (line == 0) {
        // Only the number of cells on the first line matters; their text is dropped.
        columnCount = static_cast<int32_t>(row->values.size());
        delete row;
    } else if (line == 1) {
        columns.clear();
        for (size_t j = 0; j < row->values.size(); ++j) {
            std::string name = row->values[j];
            // An unnamed column stays reachable through its index: in "id,,hp" the middle one
            // becomes "_col_1".
            if (name.empty()) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "_col_%d", static_cast<int>(j));
                name = buf;
            }
            columns.emplace(name, static_cast<int32_t>(j)); // the first column keeps a repeated name
        }
        delete row;
    } else {
        PadAndOffer(row);
    }
    row = new xnCSV_DATA;
    row->values.reserve(static_cast<size_t>(std::max(columnCount, 0)));
}

// Equivalent to appending byte by byte and testing the cell's end for CR LF, LF and then the separator: the
// separators have no byte in common with a line end and no prefix that is also a suffix, so the first match
// found scanning forward is the one the byte-wise test would find. The scan jumps from one line end or
// separator's first byte to the next (memchr), which is what a table of long cells spends its time on.
bool xnCSVReader::Create(const char* data, int32_t length, const std::string& /*sourceName*/) {
    if (!data || length < 1) return false;
    int32_t sepLength = 1;
    const char* sep = SeparatorOf(type, sepLength);
    // Returns length when nothing is found, so "no more" compares as later than any real position
    // and the loop needs no special case for it.
    auto next = [&](char c, int32_t from) {
        const void* hit = from < length ? std::memchr(data + from, c, static_cast<size_t>(length - from)) : nullptr;
        return hit ? static_cast<int32_t>(static_cast<const char*>(hit) - data) : length;
    };

    xnCSV_DATA* row = new xnCSV_DATA;
    int32_t line = 0;
    int32_t cellStart = 0;
    int32_t lineEnd = next('\n', 0);
    int32_t sepAt = next(sep[0], 0);
    while (lineEnd < length || sepAt < length) {
        if (sepAt < lineEnd) {
            // The length test comes first to keep memcmp inside the buffer. With the token type,
            // "a{b{@_@}c" stops at index 1, fails the comparison, moves on to index 3 and yields
            // the cell "a{b".
            if (sepAt + sepLength > length || std::memcmp(data + sepAt, sep, static_cast<size_t>(sepLength)) != 0) {
                sepAt = next(sep[0], sepAt + 1); // the separator's first byte alone is a byte of the cell
                continue;
            }
            row->values.emplace_back(data + cellStart, data + sepAt);
            cellStart = sepAt + sepLength;
            // The buffer ends right behind a separator, so "7,x," gives three cells, the last one
            // empty. Returning here hands the row over once and skips the code after the loop.
            if (cellStart == length) {
                row->values.emplace_back(); // the empty cell after a trailing separator
                PadAndOffer(row);
                return true;
            }
            sepAt = next(sep[0], cellStart);
            continue;
        }
        int32_t cellEnd = lineEnd;
        // The carriage return is dropped only if it lies inside this cell; without the first test
        // an empty cell at the start of the buffer would read the byte before it.
        if (cellEnd > cellStart && data[cellEnd - 1] == '\r') --cellEnd;
        // A blank line still yields one empty cell, so as a data line it is offered under the
        // empty key and only the first such row is kept.
        row->values.emplace_back(data + cellStart, data + cellEnd);
        cellStart = lineEnd + 1;
        EndOfLine(row, line);
        ++line;
        lineEnd = next('\n', cellStart);
        if (sepAt < cellStart) sepAt = next(sep[0], cellStart);
    }
    if (cellStart == length) {
        delete row; // the buffer ended with a line feed
        return true;
    }
    // The last line has no line feed, so it bypasses EndOfLine and is offered as a data row.
    row->values.emplace_back(data + cellStart, data + length);
    PadAndOffer(row);
    return true;
}

// Takes ownership: a row that is null, has no cells or repeats a key is deleted and false
// returned. For two lines starting with "7" the first one stays.
bool xnCSVReader::NewAddValue(xnCSV_DATA* row) {
    if (row && !row->values.empty()) {
        std::string key = row->values[0];
        if (AddValue(key, row)) return true;
    }
    delete row;
    return false;
}

// On false the row still belongs to the caller. On success rows owns it, keyIndex shares the
// pointer, and row->row is its index because it is read before the push.
bool xnCSVReader::AddValue(const std::string& key, xnCSV_DATA* row) {
    if (!row || keyIndex.count(key)) return false;
    row->row = static_cast<int32_t>(rows.size());
    rows.push_back(row);
    keyIndex.emplace(key, row);
    return true;
}

// Cuts the separator off the end of the cell: "abc," with length 1 appends "abc". The cell itself
// is left unchanged for the caller to clear.
void xnCSVReader::NewGetValue(std::string& cell, int32_t separatorLength, xnCSV_DATA* row) {
    if (!row || separatorLength < 0 || cell.size() < static_cast<size_t>(separatorLength)) return;
    row->values.push_back(cell.substr(0, cell.size() - separatorLength));
}

// An unknown column, an unknown key and a row too short for the column all give an empty string,
// the same as a cell that is really empty.
std::string xnCSVReader::FindValue(const std::string& key, const std::string& columnName) const {
    auto col = columns.find(columnName);
    if (col == columns.end()) return std::string();
    xnCSV_DATA* row = FindValue(key);
    if (!row || static_cast<size_t>(col->second) >= row->values.size()) return std::string();
    return row->values[col->second];
}

// The pointer stays owned by the reader and is valid until Destroy.
xnCSV_DATA* xnCSVReader::FindValue(const std::string& key) const {
    auto it = keyIndex.find(key);
    return it == keyIndex.end() ? nullptr : it->second;
}

// Unlike the lookup by column number, this one can return the key column, when its name is asked
// for.
std::string xnCSVReader::FindValue(int32_t rowNumber, const std::string& columnName) const {
    xnCSV_DATA* row = FindValue(rowNumber);
    if (!row) return std::string();
    auto col = columns.find(columnName);
    if (col == columns.end() || static_cast<size_t>(col->second) >= row->values.size()) return std::string();
    return row->values[col->second];
}

xnCSV_DATA* xnCSVReader::FindValue(int32_t rowNumber) const {
    if (rowNumber < 0 || static_cast<size_t>(rowNumber) >= rows.size()) return nullptr;
    return rows[rowNumber];
}

std::string xnCSVReader::FindValue(int32_t rowNumber, int32_t columnNumber) const {
    xnCSV_DATA* row = FindValue(rowNumber);
    if (!row || columnNumber < 1 || static_cast<size_t>(columnNumber) >= row->values.size()) return std::string();
    return row->values[columnNumber];
}

// The map runs from name to index, so this is a linear search. A column whose name repeats an
// earlier one was never stored: for "id,hp,hp" number 2 gives an empty string.
std::string xnCSVReader::GetColName(int32_t columnNumber) const {
    for (const auto& entry : columns) {
        if (entry.second == columnNumber) return entry.first;
    }
    return std::string();
}

bool xnCSVReader::SaveToFile(const std::string& path, const char* data, int32_t length) {
    // Checked before opening, because "wb" truncates an existing file; a call with no data leaves
    // it untouched.
    if (length <= 0 || !data || path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(data, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    return true;
}

// Rows are freed through the owning list only, since keyIndex holds the same pointers. The type
// and columnCount stay as they were.
void xnCSVReader::Destroy() {
    columns.clear();
    keyIndex.clear();
    for (xnCSV_DATA* row : rows) delete row;
    rows.clear();
}
