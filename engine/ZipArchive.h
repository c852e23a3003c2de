#pragma once
// A ZIP archive: its directory is read when it opens, an entry's bytes when the entry is read. Entries are found
// by name and read with the traditional ZIP password.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class ZipCrypto;

class ZipArchive {
public:
    // Entries with longer names are skipped: no resource has a name near this long.
    static constexpr size_t kLongestName = 1024;
    // Deflate's best ratio: no entry inflates to more than this many times its stored size.
    static constexpr unsigned long long kDeflateMostExpansion = 1032;

    // Opens the file and indexes its entries; isOpen() tells whether that worked. The file stays open.
    ZipArchive(const std::string& path, const std::string& password);
    // An archive already in memory; its bytes are kept.
    static std::unique_ptr<ZipArchive> fromBytes(std::string bytes, const std::string& password);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_handle != nullptr; }
    bool contains(const std::string& entry) const { return m_index.count(entry) != 0; }
    std::vector<std::string> entryNames() const;
    // Whether the other archive's directory is this one's: the same entries, with the same checksums, sizes and
    // places in the file.
    bool sameEntries(const ZipArchive& other) const { return m_index == other.m_index; }

    // Writes a new archive of deflated entries, in the given order, each encrypted with the password (none when
    // the password is empty). Entries carry a fixed date so the same input gives the same bytes.
    static bool write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& password);

    // Decrypts and inflates one entry. False when it is missing, the password is wrong or the data is damaged
    // (the checksum is verified). An entry read whole is kept: reading it again costs a copy.
    bool read(const std::string& entry, std::string& out);
    // The first n bytes of an entry (all of it when it is shorter), decrypted and inflated only as far as
    // needed: no checksum can be verified on a part. False when it is missing, the password is wrong or the
    // data is damaged as far as it is read.
    bool readHead(const std::string& entry, size_t n, std::string& out);

private:
    ZipArchive() = default;
    void index(void* handle);

    struct Position {
        unsigned long long posInDir;
        unsigned long long numFile;
        unsigned long long size;
        unsigned long long compressedSize;
        unsigned long crc;
        unsigned long flags;
        unsigned long dosDate;
        int method;
        bool operator==(const Position& o) const {
            return posInDir == o.posInDir && numFile == o.numFile && size == o.size &&
                compressedSize == o.compressedSize && crc == o.crc && flags == o.flags && dosDate == o.dosDate &&
                method == o.method;
        }
    };
    // Opens an entry's stored bytes and reads past its encryption header (checking the password as far as the
    // header tells); false, with nothing left open, when the entry cannot be read.
    bool openEntry(const Position& e, ZipCrypto& cipher);
    // The next n stored bytes of the open entry.
    bool readStored(char* out, size_t n);
    // Closes the open entry; returns `result`.
    bool closeEntry(bool result);

    std::string m_bytes;           // the archive, when it was given as bytes
    unsigned long long m_size = 0; // of the file or the bytes
    std::string m_password;
    void* m_handle = nullptr;
    std::map<std::string, Position> m_index;
    std::map<std::string, std::string> m_read; // entries read whole, as read
};

} // namespace eng
