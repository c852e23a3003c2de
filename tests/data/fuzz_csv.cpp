// libFuzzer target: the CSV table reader over arbitrary bytes with each separator, then the lookups the level
// loader makes (by row and column number, by row and column name, by key).
#include "data/xnCSVReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const char* columns[] = {"id", "bubbles", "interval", "name", "_col_3", ""};
    for (auto type : {xnCSVReader::XNCSV_TYPE_COMMA, xnCSVReader::XNCSV_TYPE_TAB, xnCSVReader::XNCSV_TYPE_TOKEN}) {
        xnCSVReader reader;
        reader.SetType(type);
        reader.Create(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), "fuzz.csv");
        const int32_t rows = static_cast<int32_t>(reader.rows.size());
        for (int32_t r = -1; r <= rows && r < 64; ++r) {
            for (int32_t c = -1; c <= 21; ++c) reader.FindValue(r, c);
            for (const char* column : columns) reader.FindValue(r, column);
            if (const xnCSV_DATA* row = reader.FindValue(r)) {
                if (!row->values.empty()) {
                    reader.FindValue(row->values[0]);
                    reader.FindValue(row->values[0], "bubbles");
                }
            }
        }
        for (int32_t c = -1; c < 24; ++c) reader.GetColName(c);
        reader.Destroy();
    }
    return 0;
}
