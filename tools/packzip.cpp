// packzip SOURCE_DIR OUTPUT.zip PASSWORD
// Packs every file under SOURCE_DIR/Data into OUTPUT.zip as "Data/...", deflated and protected with the
// traditional ZIP password. Entries are sorted and carry a fixed date so the archive is the same every build.
#include "engine/ZipArchive.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void collect(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
    DIR* d = opendir((root + "/" + rel).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] == '.') continue; // ".", ".." and hidden files
        std::string childRel = rel + "/" + name;
        struct stat st;
        if (stat((root + "/" + childRel).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) collect(root, childRel, out);
        else if (S_ISREG(st.st_mode)) out.push_back(childRel);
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

    std::vector<std::string> files;
    collect(root, "Data", files);
    std::sort(files.begin(), files.end());

    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& rel : files) {
        std::ifstream in(root + "/" + rel, std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "packzip: cannot read %s\n", rel.c_str());
            return 1;
        }
        entries.emplace_back(rel, buf.str());
    }
    std::string temp = output + ".tmp";
    if (!eng::ZipArchive::write(temp, entries, argv[3]) || std::rename(temp.c_str(), output.c_str()) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "packzip: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("packzip: %zu files into %s\n", files.size(), output.c_str());
    return 0;
}
