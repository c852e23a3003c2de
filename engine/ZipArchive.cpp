/*
 * Reads zip archives through minizip, from a file or from bytes in memory, and writes them. Both
 * ways in end in index, which walks the directory once and records where each entry lies. Reading
 * then goes through openEntry, readStored and closeEntry, while decryption, inflation and the CRC
 * check are done here on the raw stored bytes. The handle has one current entry at a time, so a
 * successful openEntry must be matched by a closeEntry before the next. Entries read whole are
 * kept in m_read and answered from there.
 */
#include "engine/ZipArchive.h"

#include "engine/ZipCrypto.h"

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

// minizip reads through these callbacks; "opening" the archive hands back a cursor over our bytes.
struct MemoryStream {
    // Borrowed from the archive, which must outlive the stream; pos is this cursor's own.
    const std::string* bytes;
    ZPOS64_T pos;
};

voidpf ZCALLBACK memOpen(voidpf opaque, const void* /*filename*/, int mode) {
    // Any mode but plain reading is refused, so these bytes cannot be opened for writing.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return new MemoryStream{static_cast<const std::string*>(opaque), 0};
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    // A read near the end is cut to what is left: with 10 bytes remaining, a request for 64 copies
    // 10 and returns 10, which tells minizip of the short read.
    ZPOS64_T avail = s->pos < s->bytes->size() ? s->bytes->size() - s->pos : 0;
    uLong n = static_cast<uLong>(size < avail ? size : avail);
    std::memcpy(buf, s->bytes->data() + s->pos, n);
    s->pos += n;
    return n;
}

uLong ZCALLBACK memWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->bytes->size(); break;
    default: return -1;
    }
    // Standing exactly at the end is allowed; beyond it the seek fails and pos keeps its old
    // value.
    if (base + offset > s->bytes->size()) return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK memClose(voidpf, voidpf stream) {
    // Frees the cursor alone; the bytes belong to the archive.
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK memError(voidpf, voidpf) { return 0; }

// Inflates a raw deflate stream that must give exactly `size` bytes. The output grows with what the stream
// really gives (never past size + 1, which tells a stream longer than declared), not with what was declared.
bool inflateAtMost(std::string& in, size_t size, std::string& out) {
    z_stream zs{};
    // Negative window bits mean raw deflate, without the zlib header and trailer, which is how zip
    // stores its entries.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    const size_t limit = size + 1;
    out.assign(std::min<size_t>(limit, 64 * 1024), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(&in[0]);
    zs.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        // The buffer is full: it doubles up to the limit. For a size of 200000 it goes 65536,
        // 131072, 200001. Filling even the last extra byte means the stream is too long, and the
        // loop stops with rc still Z_OK, which counts as incomplete.
        if (zs.total_out == out.size()) {
            if (out.size() == limit) break;
            out.resize(std::min(limit, out.size() * 2));
        }
        zs.next_out = reinterpret_cast<Bytef*>(&out[zs.total_out]);
        zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
        // A stream cut short ends the loop as well: with no input left inflate makes no progress
        // and returns Z_BUF_ERROR.
        rc = inflate(&zs, Z_NO_FLUSH);
    }
    const bool complete = rc == Z_STREAM_END && zs.total_out == size;
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return complete;
}

} // namespace

ZipArchive::ZipArchive(const std::string& path, const std::string& password) : m_password(password) {
    struct stat st;
    // Without a regular file the archive stays empty: no handle, no entries, and reads return
    // false.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    m_size = static_cast<unsigned long long>(st.st_size);
    // minizip's own file reading: the directory now, an entry's bytes when it is read.
    index(unzOpen64(path.c_str()));
}

std::unique_ptr<ZipArchive> ZipArchive::fromBytes(std::string bytes, const std::string& password) {
    std::unique_ptr<ZipArchive> archive(new ZipArchive());
    archive->m_password = password;
    // The bytes must be in their final place before minizip opens them, since memOpen keeps a
    // pointer to m_bytes. The archive is on the heap, so handing over the unique_ptr does not move
    // them.
    archive->m_bytes = std::move(bytes);
    archive->m_size = archive->m_bytes.size();
    if (archive->m_bytes.empty()) return archive;
    zlib_filefunc64_def io{};
    io.zopen64_file = memOpen;
    io.zread_file = memRead;
    io.zwrite_file = memWrite;
    io.ztell64_file = memTell;
    io.zseek64_file = memSeek;
    io.zclose_file = memClose;
    io.zerror_file = memError;
    io.opaque = &archive->m_bytes;
    // The name is a mere label; memOpen ignores it.
    archive->index(unzOpen2_64("memory", &io));
    return archive;
}

void ZipArchive::index(void* handle) {
    unzFile zf = static_cast<unzFile>(handle);
    if (!zf) return;

    std::vector<char> name;
    for (int rc = unzGoToFirstFile(zf); rc == UNZ_OK; rc = unzGoToNextFile(zf)) {
        // The name's length first: minizip fills a buffer that is too short without a terminating zero.
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // An overlong name skips that entry alone, whereas a failed call ends the walk and keeps
        // the entries found so far.
        if (info.size_filename > kLongestName) continue;
        name.assign(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(zf, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // This position lets openEntry jump straight to the entry without searching the directory
        // by name.
        unz64_file_pos pos;
        if (unzGetFilePos64(zf, &pos) != UNZ_OK) break;
        // The key is built with its length, so a zero byte inside a name does not cut it. When a
        // name occurs twice, the later entry replaces the earlier.
        m_index[std::string(name.data(), info.size_filename)] = Position{pos.pos_in_zip_directory,
                                                                         pos.num_of_file,
                                                                         info.uncompressed_size,
                                                                         info.compressed_size,
                                                                         info.crc,
                                                                         info.flag,
                                                                         info.dosDate,
                                                                         int(info.compression_method)};
    }
    m_handle = zf;
}

ZipArchive::~ZipArchive() {
    // Closing calls memClose for an archive in memory; m_bytes is still alive here because members
    // are destroyed after this body.
    if (m_handle) unzClose(static_cast<unzFile>(m_handle));
}

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    for (const auto& e : m_index) names.push_back(e.first);
    return names;
}

// On true the entry is left open at its first data byte, past any encryption header, with the
// cipher advanced to match. On false nothing is left open.
bool ZipArchive::openEntry(const Position& e, ZipCrypto& cipher) {
    if (!m_handle) return false;
    // Method 0 is stored without compression; of the others deflate alone is supported.
    if (e.method != 0 && e.method != Z_DEFLATED) return false;
    // Sizes a damaged or hostile directory claims are checked before anything is allocated for them: the
    // stored bytes lie inside the archive, and deflate cannot expand them more than 1032 times.
    const unsigned long long header = (e.flags & 1) ? ZipCrypto::kHeaderSize : 0;
    if (e.compressedSize > m_size || e.compressedSize < header) return false;
    // The compressed size includes the encryption header, so a stored entry's plain size must
    // equal what remains after it.
    if (e.method == 0 && e.size != e.compressedSize - header) return false;
    if (e.method == Z_DEFLATED && e.size > e.compressedSize * kDeflateMostExpansion) return false;
    unzFile zf = static_cast<unzFile>(m_handle);
    unz64_file_pos pos{e.posInDir, e.numFile};
    if (unzGoToFilePos64(zf, &pos) != UNZ_OK) return false;

    // The stored bytes are read as they are; decryption and inflation happen here.
    int method = 0, level = 0;
    if (unzOpenCurrentFile2(zf, &method, &level, 1) != UNZ_OK) return false;
    if (!header) return true;
    char head[ZipCrypto::kHeaderSize];
    uint8_t last = 0;
    if (!readStored(head, sizeof head)) return closeEntry(false);
    // Each byte decrypted changes the cipher's keys, so the whole header must pass through in
    // order before the data can be decrypted.
    for (char c : head) last = cipher.decrypt(uint8_t(c));
    // The header's last byte tells a wrong password at once (1 in 256 slips through to the CRC check).
    const uint8_t check = (e.flags & 8) ? uint8_t(e.dosDate >> 8) : uint8_t(e.crc >> 24);
    // The byte to match is the top one of the CRC, 0x12 for 0x12345678. With flag bit 3 set, the
    // CRC was not yet known when the header was written, and the high byte of the DOS time takes
    // its place.
    return last == check || closeEntry(false);
}

bool ZipArchive::readStored(char* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        // One call may give fewer bytes than asked, hence the loop. Zero means the entry ended too
        // soon and a negative value an error; both fail, since the caller counts on exactly n
        // bytes.
        const int got = unzReadCurrentFile(static_cast<unzFile>(m_handle), out + done, static_cast<unsigned>(n - done));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Hands the result through so that a caller can close the entry and return in one expression.
bool ZipArchive::closeEntry(bool result) {
    unzCloseCurrentFile(static_cast<unzFile>(m_handle));
    return result;
}

bool ZipArchive::read(const std::string& entry, std::string& out) {
    out.clear();
    auto kept = m_read.find(entry);
    if (kept != m_read.end()) {
        out = kept->second;
        return true;
    }
    auto it = m_index.find(entry);
    if (it == m_index.end()) return false;
    const Position& e = it->second;
    ZipCrypto cipher(m_password);
    if (!openEntry(e, cipher)) return false;
    const unsigned long long header = (e.flags & 1) ? ZipCrypto::kHeaderSize : 0;
    // openEntry has already held the compressed size against the archive's size, so a damaged
    // directory cannot ask for more memory here than the archive is long.
    std::string raw(static_cast<size_t>(e.compressedSize - header), '\0');
    // The entry is closed whether or not the read worked. An empty entry skips reading, as there
    // is nothing to fetch.
    if (!closeEntry(raw.empty() || readStored(&raw[0], raw.size()))) return false;
    // Uses the cipher as openEntry left it; a fresh one would give garbage.
    if (header) cipher.decrypt(&raw[0], raw.size());

    if (e.method == 0) {
        out.swap(raw);
    } else {
        if (!inflateAtMost(raw, static_cast<size_t>(e.size), out)) {
            out.clear();
            return false;
        }
    }
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    // Checked on the final plain bytes, so it also catches a wrong password that got past the
    // header byte.
    if (crc != e.crc) {
        out.clear();
        return false;
    }
    // Kept only after the CRC matched, so later calls can trust the copy without checking again.
    m_read[entry] = out;
    return true;
}

// Gives the first n bytes, or the whole entry when it is shorter. The CRC covers the whole entry
// and so is not checked here, and the result is not put into m_read.
bool ZipArchive::readHead(const std::string& entry, size_t n, std::string& out) {
    out.clear();
    auto kept = m_read.find(entry);
    if (kept != m_read.end()) {
        out = kept->second.substr(0, n);
        return true;
    }
    auto it = m_index.find(entry);
    if (it == m_index.end()) return false;
    const Position& e = it->second;
    ZipCrypto cipher(m_password);
    if (!openEntry(e, cipher)) return false;
    const bool encrypted = (e.flags & 1) != 0;
    const bool deflated = e.method == Z_DEFLATED;
    z_stream zs{};
    if (deflated && inflateInit2(&zs, -MAX_WBITS) != Z_OK) return closeEntry(false);
    // A piece of the stored bytes at a time: the head of a deflated entry comes out of its first few bytes.
    const size_t kPiece = 4096;
    unsigned long long left = e.compressedSize - (encrypted ? ZipCrypto::kHeaderSize : 0);
    out.assign(static_cast<size_t>(std::min<unsigned long long>(n, e.size)), '\0');
    size_t have = 0;
    bool ok = true;
    std::string piece;
    while (ok && have < out.size()) {
        // With 10000 stored bytes left the pieces are 4096, 4096 and 1808. An empty piece means
        // the data ran out before the head was full, which is a failure.
        piece.resize(static_cast<size_t>(std::min<unsigned long long>(left, kPiece)));
        if (piece.empty() || !readStored(&piece[0], piece.size())) {
            ok = false;
            break;
        }
        left -= piece.size();
        if (encrypted) cipher.decrypt(&piece[0], piece.size());
        if (!deflated) {
            const size_t take = std::min(piece.size(), out.size() - have);
            std::memcpy(&out[have], piece.data(), take);
            have += take;
            continue;
        }
        // The piece can be refilled on the next round because inflate stops short of using all its
        // input only when the output is full, and then the loop ends.
        zs.next_in = reinterpret_cast<Bytef*>(&piece[0]);
        zs.avail_in = static_cast<uInt>(piece.size());
        zs.next_out = reinterpret_cast<Bytef*>(&out[have]);
        zs.avail_out = static_cast<uInt>(out.size() - have);
        const int rc = inflate(&zs, Z_SYNC_FLUSH);
        have = out.size() - zs.avail_out;
        // The stream may end right as the head fills up or too early; the size check after the
        // loop tells the two apart.
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR only says that no progress was possible yet; the next piece may bring it.
        if (rc != Z_OK && rc != Z_BUF_ERROR) ok = false;
    }
    if (deflated) inflateEnd(&zs);
    closeEntry(true);
    if (!ok || have != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

bool ZipArchive::write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                       const std::string& password) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const auto& entry : entries) {
        const std::string& data = entry.second;
        // Taken from the plain data, before compression and encryption, as read checks it on the
        // plain result.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));

        std::string packed(compressBound(static_cast<uLong>(data.size())) + 16, '\0');
        z_stream zs{};
        deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        zs.avail_in = static_cast<uInt>(data.size());
        zs.next_out = reinterpret_cast<Bytef*>(&packed[0]);
        zs.avail_out = static_cast<uInt>(packed.size());
        // The whole entry is packed in one call, so anything but Z_STREAM_END means the output did
        // not fit or deflate failed.
        ok = deflate(&zs, Z_FINISH) == Z_STREAM_END;
        packed.resize(zs.total_out);
        deflateEnd(&zs);
        if (!ok) break;

        std::string stored;
        if (!password.empty()) {
            ZipCrypto cipher(password);
            // The cipher must run through the header before the packed bytes, in the order
            // openEntry and read will undo it.
            stored = ZipCrypto::makeHeader(password, static_cast<uint32_t>(crc), cipher);
            for (char c : packed) stored += char(cipher.encrypt(uint8_t(c)));
        } else {
            stored = packed;
        }

        zip_fileinfo info{};
        // Every entry gets the same fixed date, independent of the clock. The day counts from 1
        // and so must be set, while the month counts from 0.
        info.tmz_date.tm_year = 2026;
        info.tmz_date.tm_mday = 1;
        // Written raw: minizip stores the bytes we prepared and flags them as encrypted.
        int rc =
            zipOpenNewFileInZip4_64(zf, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1,
                                    -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, password.empty() ? 0 : 1, 0);
        if (rc == ZIP_OK && !stored.empty())
            rc = zipWriteInFileInZip(zf, stored.data(), static_cast<unsigned>(stored.size()));
        // In raw mode minizip sees only the prepared bytes, so the plain size and the CRC have to
        // be supplied here.
        if (rc == ZIP_OK) rc = zipCloseFileInZipRaw64(zf, data.size(), crc);
        if (rc != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // Reached after a failure too, so the handle is released either way. Closing writes the
    // central directory, without which the archive cannot be read, so its failure counts.
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    return ok;
}

} // namespace eng
