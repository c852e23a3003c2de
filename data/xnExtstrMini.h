#pragma once
// One string table: lines of key=text read into memory, keys compared ignoring case.
#include <map>
#include <strings.h>

// One line split at its first "=". Both point into the line, which the split modifies in place.
struct StringData {
    char* key = nullptr;   // null when the line has no "="
    char* value = nullptr; // without its surrounding double quotes
};

class xnExtstrMini {
public:
    struct CaseLess {
        bool operator()(const char* a, const char* b) const { return strcasecmp(a, b) < 0; }
    };

    // Through the file utility; null when there is no such file.
    static xnExtstrMini* Import(const char* name);
    // Copies the bytes; never null.
    static xnExtstrMini* ImportFromMemory(const char* data, unsigned long length);

    // The text for the key ignoring case, or key itself (the same pointer) when absent.
    const char* GetString(const char* key) const;
    // Releases the entries, the buffer and the table.
    void Free();

    // Splits a line in place; exposed for the loader and its tests.
    static StringData SplitLine(char* line);

    std::map<const char*, const char*, CaseLess> entries; // point into buffer
    char* buffer = nullptr;                               // the file's bytes and ten zero bytes

private:
    xnExtstrMini() = default;
    ~xnExtstrMini();
    xnExtstrMini(const xnExtstrMini&) = delete;
    xnExtstrMini& operator=(const xnExtstrMini&) = delete;

    void Parse(unsigned long length);
    void ParseLine(char* line, unsigned long length);
};
