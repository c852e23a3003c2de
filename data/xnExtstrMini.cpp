/*
 * Loads key=text lines into one private buffer and looks texts up in it without copying them out.
 * Both imports end in Parse, which cuts the buffer into lines; ParseLine unescapes each and
 * SplitLine separates key from text. The map holds only pointers into that buffer, so the buffer
 * must stay in place until Free.
 */
#include "data/xnExtstrMini.h"

#include "engine/FileUtils.h"

#include <cstring>
#include <string>

xnExtstrMini::~xnExtstrMini() { delete[] buffer; }

xnExtstrMini* xnExtstrMini::Import(const char* name) {
    if (!name) return nullptr;
    auto* files = eng::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(name);
    unsigned long size = 0;
    unsigned char* data = files->getFileData(path.c_str(), "rb", &size);
    if (!data) return nullptr;
    xnExtstrMini* table = ImportFromMemory(reinterpret_cast<const char*>(data), size);
    delete[] data;
    return table;
}

// Null data gives an empty table. The zeroed extra bytes let Parse terminate a last line that has
// no line feed.
xnExtstrMini* xnExtstrMini::ImportFromMemory(const char* data, unsigned long length) {
    auto* table = new xnExtstrMini();
    if (!data) length = 0;
    table->buffer = new char[length + 10]();
    if (length) std::memcpy(table->buffer, data, length);
    table->Parse(length);
    return table;
}

void xnExtstrMini::Parse(unsigned long length) {
    unsigned long start = 0;
    while (start < length) {
        char* nl = static_cast<char*>(std::memchr(buffer + start, '\n', length - start));
        unsigned long end = nl ? static_cast<unsigned long>(nl - buffer) : length;
        buffer[end] = '\0'; // the line feed, or the first of the trailing zero bytes
        // An empty line is skipped, so ParseLine gets at least one character.
        if (end > start) ParseLine(buffer + start, end - start);
        start = end + 1;
    }
}

void xnExtstrMini::ParseLine(char* line, unsigned long length) {
    // "/n" and "\n" become line feeds, left to right; the line only shrinks, so it is rewritten in place.
    unsigned long out = 0;
    for (unsigned long in = 0; in < length; ++in) {
        if ((line[in] == '/' || line[in] == '\\') && in + 1 < length && line[in + 1] == 'n') {
            line[out++] = '\n';
            ++in;
        } else {
            line[out++] = line[in];
        }
    }
    line[out] = '\0';
    length = out;

    if (line[0] == ';') return; // comment
    // The shortest entry kept is of the form "a=b"; "a=" is dropped.
    if (length < 3) return;
    StringData pair = SplitLine(line);
    if (!pair.key) return;
    entries.emplace(pair.key, pair.value); // the first line for a key wins
}

// Only the first "=" splits, so k="a=b" gives the key k and the text a=b. Each quote is removed on
// its own, even when the other is missing, and the length test covers a text that was a single
// quote.
StringData xnExtstrMini::SplitLine(char* line) {
    StringData result;
    char* eq = line ? std::strchr(line, '=') : nullptr;
    if (!eq) return result;
    *eq = '\0';
    result.key = line;
    char* value = eq + 1;
    if (*value == '"') ++value;
    size_t n = std::strlen(value);
    if (n > 0 && value[n - 1] == '"') value[n - 1] = '\0';
    result.value = value;
    return result;
}

// A found text lives until Free, while an absent key comes back as the caller's own pointer with
// the caller's lifetime. Null returns null.
const char* xnExtstrMini::GetString(const char* key) const {
    if (!key) return key;
    auto it = entries.find(key);
    return it == entries.end() ? key : it->second;
}

// The table deletes itself, so neither it nor a text obtained from it may be used afterwards.
void xnExtstrMini::Free() {
    entries.clear();
    delete this;
}
