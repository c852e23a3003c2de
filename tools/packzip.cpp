// packzip SOURCE_DIR OUTPUT.zip PASSWORD
// Packs every file under SOURCE_DIR/Data into OUTPUT.zip as "Data/...", deflated and protected with the
// traditional ZIP password. Entries are sorted and carry a fixed date so the archive is the same every build.
#include <zip.h>
#include <zlib.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void collect(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
    std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name[0] == '.') continue;
        std::string childRel = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (stat((root + "/" + childRel).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            collect(root, childRel, out);
        } else if (S_ISREG(st.st_mode)) {
            out.push_back(childRel);
        }
    }
    closedir(d);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: packzip SOURCE_DIR OUTPUT.zip PASSWORD\n");
        return 2;
    }
    std::string root = argv[1];
    std::string output = argv[2];
    const char* password = argv[3];

    std::vector<std::string> files;
    collect(root, "Data", files);
    std::sort(files.begin(), files.end());

    std::string temp = output + ".tmp";
    zipFile zf = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (!zf) {
        std::fprintf(stderr, "packzip: cannot create %s\n", temp.c_str());
        return 1;
    }
    for (const auto& rel : files) {
        std::ifstream in(root + "/" + rel, std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        std::string data = buf.str();

        zip_fileinfo info{};
        info.tmz_date.tm_year = 2026;
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        // The traditional encryption header needs the entry's checksum before the data.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        int rc = zipOpenNewFileInZip3_64(zf, rel.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                         -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, crc, 0);
        if (rc == ZIP_OK && !data.empty()) rc = zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
        if (rc == ZIP_OK) rc = zipCloseFileInZip(zf);
        if (rc != ZIP_OK) {
            std::fprintf(stderr, "packzip: cannot add %s\n", rel.c_str());
            zipClose(zf, nullptr);
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (zipClose(zf, nullptr) != ZIP_OK || std::rename(temp.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "packzip: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("packzip: %zu files into %s\n", files.size(), output.c_str());
    return 0;
}
