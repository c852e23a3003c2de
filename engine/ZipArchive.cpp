#include "engine/ZipArchive.h"

#include <unzip.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

// minizip reads through these callbacks; "opening" the archive hands back a cursor over our bytes.
struct MemoryStream {
    const std::string* bytes;
    ZPOS64_T pos;
};

voidpf ZCALLBACK memOpen(voidpf opaque, const void* /*filename*/, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return new MemoryStream{static_cast<const std::string*>(opaque), 0};
}

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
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
    if (base + offset > s->bytes->size()) return -1;
    s->pos = base + offset;
    return 0;
}

int ZCALLBACK memClose(voidpf, voidpf stream) {
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK memError(voidpf, voidpf) { return 0; }

} // namespace

ZipArchive::ZipArchive(const std::string& path, const std::string& password) : m_password(password) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::ostringstream buf;
    buf << in.rdbuf();
    m_bytes = buf.str();
    if (m_bytes.empty()) return;

    zlib_filefunc64_def io{};
    io.zopen64_file = memOpen;
    io.zread_file = memRead;
    io.zwrite_file = memWrite;
    io.ztell64_file = memTell;
    io.zseek64_file = memSeek;
    io.zclose_file = memClose;
    io.zerror_file = memError;
    io.opaque = &m_bytes;
    unzFile zf = unzOpen2_64("memory", &io);
    if (!zf) return;

    for (int rc = unzGoToFirstFile(zf); rc == UNZ_OK; rc = unzGoToNextFile(zf)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        unz64_file_pos pos;
        if (unzGetFilePos64(zf, &pos) != UNZ_OK) break;
        m_index[name] = Position{pos.pos_in_zip_directory, pos.num_of_file, info.uncompressed_size};
    }
    m_handle = zf;
}

ZipArchive::~ZipArchive() {
    if (m_handle) unzClose(static_cast<unzFile>(m_handle));
}

std::vector<std::string> ZipArchive::entryNames() const {
    std::vector<std::string> names;
    for (const auto& e : m_index) names.push_back(e.first);
    return names;
}

bool ZipArchive::read(const std::string& entry, std::string& out) {
    auto it = m_index.find(entry);
    if (!m_handle || it == m_index.end()) return false;
    unzFile zf = static_cast<unzFile>(m_handle);
    unz64_file_pos pos{it->second.posInDir, it->second.numFile};
    if (unzGoToFilePos64(zf, &pos) != UNZ_OK) return false;
    if (unzOpenCurrentFilePassword(zf, m_password.empty() ? nullptr : m_password.c_str()) != UNZ_OK) return false;

    out.resize(static_cast<size_t>(it->second.size));
    size_t done = 0;
    bool ok = true;
    while (done < out.size()) {
        int n = unzReadCurrentFile(zf, &out[done], static_cast<unsigned>(out.size() - done));
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closing verifies the checksum of the whole entry: a wrong password or damaged data fails here at the
    // latest.
    if (unzCloseCurrentFile(zf) != UNZ_OK) ok = false;
    if (!ok) out.clear();
    return ok;
}

} // namespace eng
